// libxlsxwriter, loaded when the program first writes an Excel file instead of when it
// starts.
//
// libxlsxwriter brings libcrypto and minizip; mapping the three before the window shows
// costs a noticeable share of the start-up, for exports the user may never make. So the
// program is not linked with libxlsxwriter: this file defines the few functions the
// export calls, each of which opens the library with dlopen on first use and calls the
// real function (as net/http/CurlOnDemand.cpp does for libcurl). A libxlsxwriter
// function used anywhere else must be added here, or the link fails and says which one.
//
// Should the library be missing, a new workbook cannot be made: the export reports that
// it cannot create the file, as for any workbook libxlsxwriter refuses.

#include <dlfcn.h>
#include <memory>
#include <xlsxwriter.h>

namespace {

// The soname of Debian's libxlsxwriter4.
constexpr const char* LibxlsxwriterSoname = "libxlsxwriter.so.4";

// clang-format off
#define TARNEL_XLSX_FUNCTIONS(X)                                                                   \
    X(workbook_new_opt) X(workbook_add_worksheet) X(workbook_add_format) X(workbook_close)         \
    X(format_set_bold) X(format_set_num_format) X(worksheet_write_string) X(worksheet_write_number) \
    X(worksheet_write_datetime) X(worksheet_set_column) X(worksheet_freeze_panes) X(lxw_strerror)
// clang-format on

// The real functions inside libxlsxwriter, by the names and types of xlsxwriter.h.
struct Libxlsxwriter {
#define TARNEL_DECLARE_POINTER(name) decltype(&::name) name = nullptr;
    TARNEL_XLSX_FUNCTIONS(TARNEL_DECLARE_POINTER)
#undef TARNEL_DECLARE_POINTER
};

std::unique_ptr<const Libxlsxwriter> Load()
{
    // Stays loaded for the rest of the program.
    void* library = dlopen(LibxlsxwriterSoname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    auto xlsx = std::make_unique<Libxlsxwriter>();
    bool complete = true;
#define TARNEL_RESOLVE_POINTER(name)                                                                                   \
    xlsx->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                           \
    complete = complete && xlsx->name != nullptr;
    TARNEL_XLSX_FUNCTIONS(TARNEL_RESOLVE_POINTER)
#undef TARNEL_RESOLVE_POINTER
    if (!complete)
        return nullptr;
    return xlsx;
}

// libxlsxwriter's functions, or null when it cannot be loaded. Loaded once, thread-safely.
const Libxlsxwriter* Xlsx()
{
    static const std::unique_ptr<const Libxlsxwriter> loaded = Load();
    return loaded.get();
}

} // namespace

extern "C" {

lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options)
{
    const Libxlsxwriter* xlsx = Xlsx();
    return xlsx != nullptr ? xlsx->workbook_new_opt(filename, options) : nullptr;
}

// The functions below take what only a workbook made above gives, so the library is
// loaded whenever they are called.

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname)
{
    return Xlsx()->workbook_add_worksheet(workbook, sheetname);
}

lxw_format* workbook_add_format(lxw_workbook* workbook)
{
    return Xlsx()->workbook_add_format(workbook);
}

lxw_error workbook_close(lxw_workbook* workbook)
{
    return Xlsx()->workbook_close(workbook);
}

void format_set_bold(lxw_format* format)
{
    Xlsx()->format_set_bold(format);
}

void format_set_num_format(lxw_format* format, const char* num_format)
{
    Xlsx()->format_set_num_format(format, num_format);
}

lxw_error worksheet_write_string(
    lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format)
{
    return Xlsx()->worksheet_write_string(worksheet, row, col, string, format);
}

lxw_error worksheet_write_number(
    lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format)
{
    return Xlsx()->worksheet_write_number(worksheet, row, col, number, format);
}

lxw_error worksheet_write_datetime(
    lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, lxw_datetime* datetime, lxw_format* format)
{
    return Xlsx()->worksheet_write_datetime(worksheet, row, col, datetime, format);
}

lxw_error worksheet_set_column(
    lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col, double width, lxw_format* format)
{
    return Xlsx()->worksheet_set_column(worksheet, first_col, last_col, width, format);
}

void worksheet_freeze_panes(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col)
{
    Xlsx()->worksheet_freeze_panes(worksheet, row, col);
}

char* lxw_strerror(lxw_error error_num)
{
    static char missing[] = "libxlsxwriter fehlt";
    const Libxlsxwriter* xlsx = Xlsx();
    return xlsx != nullptr ? xlsx->lxw_strerror(error_num) : missing;
}

} // extern "C"
