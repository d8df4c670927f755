# Precompiled headers: the Qt and standard headers that most files include are parsed
# once per kind of target instead of once per file. A precompiled header serves only
# files compiled with the same code-generation flags, so there is one for the static
# libraries (position-independent code) and one for the test programs (position-
# independent executables); the window layer and its tests add the widgets.
set(TARNEL_PCH_COMMON
  <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString> <QStringList>
  <QStringView> <algorithm> <functional> <memory> <optional> <vector>)
set(TARNEL_PCH_TESTS ${TARNEL_PCH_COMMON} <gtest/gtest.h>)
set(TARNEL_PCH_WIDGETS
  <QAction> <QApplication> <QComboBox> <QLabel> <QMenuBar> <QMessageBox> <QPlainTextEdit>
  <QPushButton> <QTableView> <QTabWidget> <QWidget>)

# The static library whose precompiled header every other static library reuses.
set(pch_source "${CMAKE_BINARY_DIR}/tarnel_pch.cpp")
if(NOT EXISTS "${pch_source}")
  file(WRITE "${pch_source}" "// Compiles the precompiled header of the static libraries.\n")
endif()
add_library(tarnel_pch STATIC "${pch_source}")
target_link_libraries(tarnel_pch PRIVATE tarnel_options Qt6::Core)
target_precompile_headers(tarnel_pch PRIVATE ${TARNEL_PCH_COMMON})

# Lets static library NAME use the shared precompiled header.
function(tarnel_use_pch name)
  target_precompile_headers(${name} REUSE_FROM tarnel_pch)
endfunction()
