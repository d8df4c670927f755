#include "platform/AppError.h"
#include "platform/FileSystem.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The reasons a user meets with files stand in German inside the German message,
// whatever language the system speaks.
TEST(OsReasonText, EveryReasonAUserMeetsIsGerman)
{
    const struct {
        int error;
        QString text;
    } cases[] = {
        { ENOENT, u"Die Datei oder der Ordner wurde nicht gefunden"_s },
        { EACCES, u"Zugriff verweigert"_s },
        { EPERM, u"Zugriff verweigert"_s },
        { EROFS, u"Das Dateisystem ist schreibgeschützt"_s },
        { ENOSPC, u"Auf dem Datenträger ist kein Platz mehr frei"_s },
        { EDQUOT, u"Das Speicherkontingent ist erschöpft"_s },
        { EISDIR, u"Das ist ein Ordner"_s },
        { ENOTDIR, u"Ein Teil des Pfades ist kein Ordner"_s },
        { ENAMETOOLONG, u"Der Dateiname ist zu lang"_s },
        { EMFILE, u"Das Programm hat zu viele Dateien geöffnet"_s },
        { ENFILE, u"Im System sind zu viele Dateien geöffnet"_s },
        { EIO, u"Ein-/Ausgabefehler"_s },
        { EFBIG, u"Die Datei ist zu groß"_s },
        { ELOOP, u"Zu viele symbolische Verknüpfungen hintereinander"_s },
        { ETXTBSY, u"Die Datei wird gerade verwendet"_s },
        { EBUSY, u"Die Datei wird gerade verwendet"_s },
        { EINVAL, u"Der Dateiname ist ungültig"_s },
        { ENOMEM, u"Nicht genügend Arbeitsspeicher"_s },
        { ENXIO, u"Das Gerät ist nicht vorhanden"_s },
        { EXDEV, u"Das Ziel liegt auf einem anderen Dateisystem"_s },
        { ESTALE, u"Die Datei auf dem Netzlaufwerk ist nicht mehr gültig"_s },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OsReasonText(c.error), c.text) << c.error;
}

TEST(OsReasonText, AReasonNoUserMeetsWithFilesIsTheSystemsText)
{
    EXPECT_EQ(OsReasonText(ECONNREFUSED), QString::fromLocal8Bit(std::strerror(ECONNREFUSED)));
    EXPECT_FALSE(OsReasonText(ECONNREFUSED).isEmpty());
}

TEST(OsReasonText, AFailedOpenEndsInTheGermanReason)
{
    TestFolder folder;
    try {
        ReadFileBytes(folder.file(u"fehlt.txt"_s));
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(),
            u"Datei %1fehlt.txt kann nicht geöffnet werden. Die Datei oder der Ordner wurde nicht gefunden"_s.arg(
                folder.path()));
    }
}

} // namespace
} // namespace tarnel::test
