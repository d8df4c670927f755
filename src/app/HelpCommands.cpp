#include "app/Unit1.h"

#include "app/LibraryVersions.h"
#include "app/ProgramVersion.h"

namespace tarnel {

// "Hilfe" > "Über Tarnel": the program, its version and licence, and the libraries it
// runs with. libcurl is loaded here if no request has loaded it yet, so that its real
// version shows.
void TForm1::berTarnel1Click()
{
    const QString curl = LibcurlVersion();
    AboutText = ProgramName + QStringLiteral("\nKeyword-Recherche mit Suchvorschlägen und Fragen\nVersion ")
        + ProgramVersion + QStringLiteral("\nLizenz: MIT\n\nBibliotheken:\n")
        + QStringLiteral("Qt ") + QtVersion() + u'\n'
        + (curl.isEmpty() ? QStringLiteral("libcurl: nicht gefunden") : QStringLiteral("libcurl ") + curl) + u'\n'
        + QStringLiteral("libxml2 ") + LibxmlVersion();
}

} // namespace tarnel
