#include "platform/UserSettingsFile.h"

#include "platform/AppError.h"
#include "platform/IniLines.h"
#include "platform/SuggestionAddress.h"
#include "platform/WindowPlaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace tarnel {

namespace {

using namespace Qt::StringLiterals;

// The keys of the settings, all in one group; the driver's setting names are the same.
// The window's group (WindowPlaceFile.h) shares the file and is none of their business.
const QString Group = QStringLiteral("Einstellungen");
const QString GoogleLanguageKey = QStringLiteral("GoogleLanguage");
const QString GoogleCountryKey = QStringLiteral("GoogleCountry");
const QString BingMarketKey = QStringLiteral("BingMarket");
const QString ParallelRequestsKey = QStringLiteral("ParallelRequests");
const QString PauseMsKey = QStringLiteral("PauseMs");
const QString WaitWhenThrottledKey = QStringLiteral("WaitWhenThrottled");
const QString DepthKey = QStringLiteral("Depth");
const QString MaxRequestsPerRoundKey = QStringLiteral("MaxRequestsPerRound");
const QString HttpsKey = QStringLiteral("Https");
const QString ProxyKey = QStringLiteral("Proxy");
// The list's lines in one value, separated by "\n".
const QString ProxyListKey = QStringLiteral("ProxyList");
// The group of the services' addresses, which a user may edit when a service moves.
const QString SourcesGroup = QStringLiteral("Quellen");
const QString YouTubeUrlKey = QStringLiteral("YouTubeUrl");
const QString AmazonUrlKey = QStringLiteral("AmazonUrl");

// Long enough for every language, country and market code the services know.
constexpr qsizetype MaxCodeLength = 16;

// The most broken lines the start lists one by one; a file of junk is not shown whole.
constexpr qsizetype MaxListedFindings = 10;

bool isCode(const QString& code)
{
    if (code.size() > MaxCodeLength)
        return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

QString codeProblem(const QString& label, const QString& code)
{
    if (isCode(code))
        return {};
    return QStringLiteral("Ungültige Angabe für %1: \"%2\". Erlaubt sind Buchstaben, Ziffern und \"-\", "
                          "höchstens %3 Zeichen.")
        // One arg() call: a "%1" the user typed stays text.
        .arg(label, code, QString::number(MaxCodeLength));
}

QString fullPath(const QString& fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

std::optional<int> numberIn(const QString& text, int least, int most)
{
    const std::optional<int> n = PlainNumber(text);
    if (!n || *n < least || *n > most)
        return std::nullopt;
    return n;
}

// What follows an entry that cannot be used.
enum class Consequence {
    Default, // it keeps its default
    BuiltInAddress, // the service is asked at its built-in address
    NoRequest, // a proxy entry: nothing goes out until valid choices are stored
    Unused, // an unknown entry: it stays in the file and is not used
    Skipped, // a line that is no entry: QSettings passes over it
};

QString consequenceText(Consequence consequence)
{
    switch (consequence) {
    case Consequence::Default: return u"es gilt der Standardwert"_s;
    case Consequence::BuiltInAddress: return u"es gilt die eingebaute Adresse"_s;
    case Consequence::NoRequest: return u"es wird keine Anfrage gesendet, bis gültige Einstellungen gespeichert sind"_s;
    case Consequence::Unused: return u"er bleibt in der Datei, wird aber nicht verwendet"_s;
    case Consequence::Skipped: return u"die Zeile wird übergangen"_s;
    }
    return {};
}

// One entry or line that could not be used.
struct Finding {
    int line = 0; // 0: not found in the text
    QString statement; // what is wrong, without the final full stop: "Depth=7 ist keine gültige Tiefe (1 bis 3)"
    Consequence consequence = Consequence::Default;
};

// How one known entry is taken into the settings.
struct EntryRule {
    const QString& group;
    const QString& key;
    // Takes the value into the settings; otherwise says what is wrong with it, to follow
    // the entry as the file writes it ("ist keine gültige Tiefe (1 bis 3)").
    QString (*take)(const QString& value, UserSettings& settings);
    Consequence consequence;
};

QString takeCode(const QString& value, QString& into, const QString& what)
{
    if (!isCode(value))
        return what + u" (Buchstaben, Ziffern und \"-\", höchstens " + QString::number(MaxCodeLength) + u" Zeichen)";
    into = value;
    return {};
}

QString takeNumber(const QString& value, int& into, int least, int most, const QString& what)
{
    const std::optional<int> n = numberIn(value, least, most);
    if (!n)
        return what;
    into = *n;
    return {};
}

QString takeAddress(const QString& value, QString& into, AddressedService service)
{
    if (!SuggestionUrlProblem(service, value).isEmpty())
        return u"ist keine Adresse der Form https://HOST/PFAD?ANFRAGE mit genau einem %s für die Suchanfrage"_s;
    into = value;
    return {};
}

const EntryRule Rules[] = {
    { Group, GoogleLanguageKey,
        [](const QString& v, UserSettings& s) {
            return takeCode(v, s.googleLanguage, u"ist keine gültige Sprache"_s);
        },
        Consequence::Default },
    { Group, GoogleCountryKey,
        [](const QString& v, UserSettings& s) { return takeCode(v, s.googleCountry, u"ist kein gültiges Land"_s); },
        Consequence::Default },
    { Group, BingMarketKey,
        [](const QString& v, UserSettings& s) { return takeCode(v, s.bingMarket, u"ist kein gültiger Markt"_s); },
        Consequence::Default },
    { Group, ParallelRequestsKey,
        [](const QString& v, UserSettings& s) {
            return takeNumber(v, s.parallelRequests, 1, MaxParallelRequests,
                u"ist keine gültige Zahl gleichzeitiger Anfragen (1 bis %1)"_s.arg(MaxParallelRequests));
        },
        Consequence::Default },
    { Group, PauseMsKey,
        [](const QString& v, UserSettings& s) {
            return takeNumber(
                v, s.pauseMs, 0, MaxPauseMs, u"ist keine gültige Pause (0 bis %1 ms)"_s.arg(MaxPauseMs));
        },
        Consequence::Default },
    { Group, WaitWhenThrottledKey,
        [](const QString& v, UserSettings& s) {
            if (v != u"0" && v != u"1")
                return u"ist weder 0 noch 1"_s;
            s.waitWhenThrottled = v == u"1";
            return QString();
        },
        Consequence::Default },
    { Group, DepthKey,
        [](const QString& v, UserSettings& s) {
            return takeNumber(v, s.depth, 1, MaxDepth, u"ist keine gültige Tiefe (1 bis %1)"_s.arg(MaxDepth));
        },
        Consequence::Default },
    { Group, MaxRequestsPerRoundKey,
        [](const QString& v, UserSettings& s) {
            return takeNumber(v, s.maxRequestsPerRound, 1, MaxRequestsPerRoundLimit,
                u"ist keine gültige Zahl von Anfragen je Runde (1 bis %1)"_s.arg(MaxRequestsPerRoundLimit));
        },
        Consequence::Default },
    { Group, HttpsKey,
        [](const QString& v, UserSettings& s) {
            if (v != u"0" && v != u"1")
                return u"ist weder 0 noch 1"_s;
            s.https = v == u"1";
            return QString();
        },
        Consequence::Default },
    { Group, ProxyKey,
        [](const QString& v, UserSettings& s) {
            const std::optional<ProxyMode> mode = ProxyModeNamed(v);
            if (!mode)
                return u"ist weder none noch system noch list"_s;
            s.proxyMode = *mode;
            return QString();
        },
        Consequence::NoRequest },
    { Group, ProxyListKey,
        [](const QString& v, UserSettings& s) {
            const QStringList lines = ProxyListLines(v);
            for (const QString& line : lines) {
                QString problem;
                if (!ParseProxyLine(line, &problem)) {
                    problem.chop(1); // its full stop: the consequence follows
                    // The quoted proxy tells which one; the file's line holds them all.
                    return QString(u"nennt einen Proxy, der nicht gilt: "_s + problem);
                }
            }
            s.proxyList = lines;
            return QString();
        },
        Consequence::NoRequest },
    { SourcesGroup, YouTubeUrlKey,
        [](const QString& v, UserSettings& s) { return takeAddress(v, s.youTubeUrl, AddressedService::YouTube); },
        Consequence::BuiltInAddress },
    { SourcesGroup, AmazonUrlKey,
        [](const QString& v, UserSettings& s) { return takeAddress(v, s.amazonUrl, AddressedService::Amazon); },
        Consequence::BuiltInAddress },
};

bool isKnownKey(const QString& fullKey)
{
    return std::any_of(std::begin(Rules), std::end(Rules),
        [&fullKey](const EntryRule& rule) { return fullKey == rule.group + u'/' + rule.key; });
}

// An entry named like a proxy entry where the program does not look for one ("proxy=",
// "[einstellungen]"): the user asked for a proxy, which is not to be passed over.
bool isProxyLike(const QString& fullKey)
{
    const QString name = fullKey.sliced(fullKey.lastIndexOf(u'/') + 1);
    return name.compare(ProxyKey, Qt::CaseInsensitive) == 0 || name.compare(ProxyListKey, Qt::CaseInsensitive) == 0;
}

bool mentionsProxy(const QString& text)
{
    return text.contains(u"proxy"_s, Qt::CaseInsensitive);
}

// The whole of a reading, with what the writing needs to know of it.
struct FileReading {
    UserSettingsReading reading;
    // Writing drops something of the file as it is: it is kept as FILE.bak first.
    bool dropsOnWrite = false;
    // Nothing in the file could be read: writing begins a new one.
    bool unusable = false;
};

QString proxyProblemOf(const QString& shownName, int line, const QString& statement)
{
    const QString where = line > 0 ? u" (Zeile %1)"_s.arg(line) : QString();
    return u"Die Proxy-Einstellung in "_s + shownName + u" ist fehlerhaft" + where + u": " + statement
        + u". Es wurde keine Anfrage gesendet.";
}

// A file that gives no entry at all: one message for the whole, the defaults apply. It
// may hold a proxy choice when it cannot be read or its text names one.
FileReading unusableFile(const QString& fileName, const QString& what, const QString& problem, bool mayHoldProxy,
    bool dropsOnWrite)
{
    FileReading result;
    result.unusable = true;
    result.dropsOnWrite = dropsOnWrite;
    QString& message = result.reading.message;
    message = u"Die Einstellungsdatei "_s + fullPath(fileName) + u' ' + what + u". Es gelten die Standardeinstellungen";
    if (mayHoldProxy) {
        message += u"; " + consequenceText(Consequence::NoRequest);
        result.reading.settings.proxyProblem = proxyProblemOf(QFileInfo(fileName).fileName(), 0, problem);
    }
    message += u'.';
    return result;
}

QString keptCopyNote(const QString& shownName)
{
    return u"OK in „Einstellungen“ schreibt die Datei neu; die bisherige bleibt als "_s + shownName + u".bak erhalten.";
}

FileReading readFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    // A folder (or a device) holds no choices, and writing to it fails anyway.
    if (!info.isFile())
        return unusableFile(fileName, u"kann nicht gelesen werden"_s, {}, false, false);
    QFile device(fileName);
    if (!device.open(QIODevice::ReadOnly))
        return unusableFile(
            fileName, u"kann nicht gelesen werden"_s, u"die Datei kann nicht gelesen werden"_s, true, true);
    const QByteArray bytes = device.readAll();
    if (device.error() != QFileDevice::NoError)
        return unusableFile(
            fileName, u"kann nicht gelesen werden"_s, u"die Datei kann nicht gelesen werden"_s, true, true);
    device.close();

    const std::vector<IniLine> lines = IniLines(bytes);
    const bool anyEntryOrSection = std::any_of(lines.begin(), lines.end(),
        [](const IniLine& line) { return !line.key.isEmpty() || line.text.startsWith(u'['); });
    const bool anyJunk = std::any_of(lines.begin(), lines.end(), [](const IniLine& line) { return line.junk; });
    // NUL bytes: a binary file, or one in UTF-16, which the INI format is not.
    if (bytes.contains('\0') || (!anyEntryOrSection && anyJunk)) {
        QByteArray text = bytes;
        text.replace('\0', QByteArray());
        FileReading result = unusableFile(fileName, u"ist keine INI-Datei"_s, u"die Datei ist keine INI-Datei"_s,
            mentionsProxy(QString::fromLatin1(text)), true);
        result.reading.message += u'\n' + keptCopyNote(info.fileName());
        return result;
    }

    FileReading result;
    UserSettings& settings = result.reading.settings;
    std::vector<Finding> findings;
    const auto find = [&findings, &lines](const QString& section, const QString& key, const QString& shownKey,
                          const QString& reason, Consequence consequence) {
        const IniLine* line = LineOfEntry(lines, section, key);
        const QString shown = line ? line->text : shownKey;
        findings.push_back({ line ? line->number : 0, shown + u' ' + reason, consequence });
    };

    QSettings file(fileName, QSettings::IniFormat);
    for (const EntryRule& rule : Rules) {
        const QString fullKey = rule.group + u'/' + rule.key;
        if (!file.contains(fullKey))
            continue;
        const QVariant value = file.value(fullKey);
        // A value with a comma is read as a list, which no setting is; "," fails every rule.
        const QString text = value.typeId() == QMetaType::QString ? value.toString() : u","_s;
        if (const QString reason = rule.take(text, settings); !reason.isEmpty())
            find(rule.group, rule.key, rule.key + u'=' + text, reason, rule.consequence);
    }
    // A list chosen without a proxy in it is no way out either; a broken list is told already.
    const bool proxyTold = std::any_of(findings.begin(), findings.end(),
        [](const Finding& f) { return f.consequence == Consequence::NoRequest; });
    if (settings.proxyMode == ProxyMode::List && settings.proxyList.isEmpty() && !proxyTold)
        find(Group, ProxyKey, ProxyKey + u"=list", u"wählt die Liste, aber ProxyList nennt keinen Proxy"_s,
            Consequence::NoRequest);

    for (const QString& fullKey : file.allKeys()) {
        if (isKnownKey(fullKey) || fullKey.startsWith(WindowPlaceGroup + u'/') || fullKey.endsWith(u'/'))
            continue;
        const qsizetype slash = fullKey.indexOf(u'/');
        const QString section = slash < 0 ? QString() : fullKey.first(slash);
        const QString key = fullKey.sliced(slash + 1);
        if (isProxyLike(fullKey))
            find(section, key, fullKey,
                u"ist kein Eintrag, den das Programm kennt (gemeint ist wohl Proxy= oder ProxyList= im "
                "Abschnitt [Einstellungen])"_s,
                Consequence::NoRequest);
        else
            find(section, key, fullKey, u"ist kein bekannter Eintrag"_s, Consequence::Unused);
    }
    for (const IniLine& line : lines) {
        if (line.junk)
            findings.push_back({ line.number, u"\""_s + line.text + u"\" ist kein Eintrag der Form Name=Wert",
                mentionsProxy(line.text) ? Consequence::NoRequest : Consequence::Skipped });
    }
    if (findings.empty())
        return result;

    // In the file's order; an entry whose line was not found comes last.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return (a.line == 0 ? INT_MAX : a.line) < (b.line == 0 ? INT_MAX : b.line);
    });
    const QString shownName = info.fileName();
    QStringList told { u"Die Einstellungsdatei "_s + fullPath(fileName) + u" enthält fehlerhafte Einträge:" };
    for (const Finding& finding : findings) {
        result.dropsOnWrite = result.dropsOnWrite || finding.consequence != Consequence::Unused;
        if (finding.consequence == Consequence::NoRequest && settings.proxyProblem.isEmpty())
            settings.proxyProblem = proxyProblemOf(shownName, finding.line, finding.statement);
        if (told.size() > MaxListedFindings)
            continue;
        const QString where = finding.line > 0 ? u", Zeile %1"_s.arg(finding.line) : QString();
        told.append(shownName + where + u": " + finding.statement + u"; " + consequenceText(finding.consequence)
            + u'.');
    }
    if (const qsizetype more = qsizetype(findings.size()) - MaxListedFindings; more > 0)
        told.append(u"… und %1 weitere."_s.arg(more));
    if (result.dropsOnWrite)
        told.append(keptCopyNote(shownName));
    result.reading.message = told.join(u'\n');
    return result;
}

// Keeps the file as FILE.bak before writing drops some of it.
void keepCopy(const QString& fileName)
{
    const QString copy = fileName + u".bak";
    // QFile::copy replaces nothing.
    QFile::remove(copy);
    if (!QFile::copy(fileName, copy))
        throw AppError(u"Die Einstellungen können nicht in %1 gespeichert werden: Die bisherige Datei lässt sich "
                       "nicht als %2 aufbewahren. Sie gelten bis zum Ende des Programms."_s.arg(
                           fullPath(fileName), fullPath(copy)));
}

} // namespace

QString UserSettingsProblem(const UserSettings& settings)
{
    for (const auto& [label, code] : { std::pair { QStringLiteral("die Sprache (Google)"), settings.googleLanguage },
             std::pair { QStringLiteral("das Land (Google)"), settings.googleCountry },
             std::pair { QStringLiteral("den Markt (Bing)"), settings.bingMarket } }) {
        if (QString problem = codeProblem(label, code); !problem.isEmpty())
            return problem;
    }
    for (const auto& [service, url] : { std::pair { AddressedService::YouTube, settings.youTubeUrl },
             std::pair { AddressedService::Amazon, settings.amazonUrl } }) {
        if (QString problem = SuggestionUrlProblem(service, url); !problem.isEmpty())
            return problem;
    }
    if (settings.parallelRequests < 1 || settings.parallelRequests > MaxParallelRequests)
        return QStringLiteral("Gleichzeitige Anfragen: %1 liegt nicht zwischen 1 und %2.")
            .arg(settings.parallelRequests)
            .arg(MaxParallelRequests);
    if (settings.pauseMs < 0 || settings.pauseMs > MaxPauseMs)
        return QStringLiteral("Pause zwischen Anfragen: %1 ms liegt nicht zwischen 0 und %2 ms.")
            .arg(settings.pauseMs)
            .arg(MaxPauseMs);
    if (settings.depth < 1 || settings.depth > MaxDepth)
        return QStringLiteral("Tiefe: %1 liegt nicht zwischen 1 und %2.").arg(settings.depth).arg(MaxDepth);
    if (settings.maxRequestsPerRound < 1 || settings.maxRequestsPerRound > MaxRequestsPerRoundLimit)
        return QStringLiteral("Anfragen je Runde: %1 liegt nicht zwischen 1 und 10.000.")
            .arg(settings.maxRequestsPerRound);
    const ProxyListReading proxies = ReadProxyList(settings.proxyList);
    if (!proxies.problem.isEmpty())
        return proxies.problem;
    if (settings.proxyMode == ProxyMode::List && proxies.proxies.empty())
        return QStringLiteral("Proxy: Die Liste enthält keinen Proxy.");
    return {};
}

UserSettingsReading ReadUserSettings(const QString& fileName)
{
    return readFile(fileName).reading;
}

void CheckProxyUsable(const UserSettings& settings)
{
    if (!settings.proxyProblem.isEmpty())
        throw AppError(settings.proxyProblem);
}

void WriteUserSettings(const QString& fileName, const UserSettings& settings)
{
    // What the user would lose is kept first; nothing is written without that copy.
    if (const FileReading before = readFile(fileName); before.dropsOnWrite && QFileInfo(fileName).isFile()) {
        keepCopy(fileName);
        // Nothing in it could be read: the settings begin a new file.
        if (before.unusable)
            QFile::remove(fileName);
    }
    QSettings file(fileName, QSettings::IniFormat);
    // The entries of the settings go, to be written anew; the window's place and entries
    // of others stay, but one that looks like a proxy choice in the wrong place would
    // stop every request at the next start again.
    for (const QString& key : file.allKeys()) {
        if (isKnownKey(key) || isProxyLike(key))
            file.remove(key);
    }
    file.beginGroup(Group);
    file.setValue(GoogleLanguageKey, settings.googleLanguage);
    file.setValue(GoogleCountryKey, settings.googleCountry);
    file.setValue(BingMarketKey, settings.bingMarket);
    file.setValue(ParallelRequestsKey, QString::number(settings.parallelRequests));
    file.setValue(PauseMsKey, QString::number(settings.pauseMs));
    file.setValue(WaitWhenThrottledKey, settings.waitWhenThrottled ? QStringLiteral("1") : QStringLiteral("0"));
    // The rounds only when they differ from the defaults, so that a file of the default
    // choices stays as it always was.
    const UserSettings defaults;
    if (settings.depth != defaults.depth)
        file.setValue(DepthKey, QString::number(settings.depth));
    if (settings.maxRequestsPerRound != defaults.maxRequestsPerRound)
        file.setValue(MaxRequestsPerRoundKey, QString::number(settings.maxRequestsPerRound));
    // HTTPS too: only when chosen.
    if (settings.https)
        file.setValue(HttpsKey, QStringLiteral("1"));
    // Likewise the proxy: a file that never had one stays without the entries.
    if (settings.proxyMode != defaults.proxyMode)
        file.setValue(ProxyKey, ProxyModeName(settings.proxyMode));
    if (!settings.proxyList.isEmpty())
        file.setValue(ProxyListKey, settings.proxyList.join(u'\n'));
    file.endGroup();
    // The addresses only when the user gave them, so that a file without them stays so.
    if (!settings.youTubeUrl.isEmpty())
        file.setValue(SourcesGroup + u'/' + YouTubeUrlKey, settings.youTubeUrl);
    if (!settings.amazonUrl.isEmpty())
        file.setValue(SourcesGroup + u'/' + AmazonUrlKey, settings.amazonUrl);
    file.sync();
    // A FormatError only says that the file read before held a line that was no entry.
    if (file.status() == QSettings::AccessError || QFileInfo(fileName).isDir())
        throw AppError(QStringLiteral("Die Einstellungen können nicht in %1 gespeichert werden. Sie gelten bis zum "
                                      "Ende des Programms.")
                           .arg(fullPath(fileName)));
}

std::optional<int> PlainNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toInt();
}

} // namespace tarnel
