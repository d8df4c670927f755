#include "platform/UserSettingsFile.h"

#include "platform/AppError.h"
#include "platform/SuggestionAddress.h"
#include "platform/WindowPlaceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <optional>

namespace tarnel {

namespace {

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
const QString ProxyKey = QStringLiteral("Proxy");
// The list's lines in one value, separated by "\n".
const QString ProxyListKey = QStringLiteral("ProxyList");
// The group of the services' addresses, which a user may edit when a service moves.
const QString SourcesGroup = QStringLiteral("Quellen");
const QString YouTubeUrlKey = QStringLiteral("YouTubeUrl");
const QString AmazonUrlKey = QStringLiteral("AmazonUrl");

// Long enough for every language, country and market code the services know.
constexpr qsizetype MaxCodeLength = 16;

QString codeProblem(const QString& label, const QString& code)
{
    bool fine = code.size() <= MaxCodeLength;
    for (const QChar c : code) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'))
            fine = false;
    }
    if (fine)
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

AppError brokenFile(const QString& fileName, const QString& reason)
{
    return AppError(QStringLiteral("Die Einstellungsdatei %1 ist fehlerhaft: %2 Es gelten die Standardeinstellungen.")
                        .arg(fullPath(fileName), reason));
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

UserSettings ReadUserSettings(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    if (!info.isFile() || !info.isReadable())
        throw AppError(
            QStringLiteral("Die Einstellungsdatei %1 kann nicht gelesen werden. Es gelten die Standardeinstellungen.")
                .arg(fullPath(fileName)));

    QSettings file(fileName, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw brokenFile(fileName, QStringLiteral("Sie ist keine INI-Datei."));
    const QStringList known { GoogleLanguageKey, GoogleCountryKey, BingMarketKey, ParallelRequestsKey, PauseMsKey,
        WaitWhenThrottledKey, DepthKey, MaxRequestsPerRoundKey, ProxyKey, ProxyListKey };
    const QStringList keys = file.allKeys();
    // A file with text but none of the settings is no settings file either.
    if (keys.isEmpty() && info.size() > 0 && !file.childGroups().contains(Group)
        && !file.childGroups().contains(SourcesGroup))
        throw brokenFile(fileName, QStringLiteral("Sie enthält keine Einstellungen."));
    for (const QString& key : keys) {
        if (key.startsWith(WindowPlaceGroup + u'/'))
            continue;
        if (key == SourcesGroup + u'/' + YouTubeUrlKey || key == SourcesGroup + u'/' + AmazonUrlKey)
            continue;
        if (!key.startsWith(Group + u'/') || !known.contains(key.sliced(Group.size() + 1)))
            throw brokenFile(fileName, QStringLiteral("Unbekannter Eintrag \"%1\".").arg(key));
    }

    file.beginGroup(Group);
    UserSettings settings;
    const auto text = [&file](const QString& key, const QString& fallback) {
        const QVariant value = file.value(key, fallback);
        // A value with a comma is read as a list, which no setting is.
        if (value.typeId() != QMetaType::QString)
            return QStringLiteral(",");
        return value.toString();
    };
    const auto number = [&](const QString& key, int fallback) {
        const std::optional<int> n = PlainNumber(text(key, QString::number(fallback)));
        if (!n)
            throw brokenFile(fileName, QStringLiteral("Der Eintrag %1 ist keine ganze Zahl ab 0.").arg(key));
        return *n;
    };
    settings.googleLanguage = text(GoogleLanguageKey, QString());
    settings.googleCountry = text(GoogleCountryKey, QString());
    settings.bingMarket = text(BingMarketKey, QString());
    settings.parallelRequests = number(ParallelRequestsKey, settings.parallelRequests);
    settings.pauseMs = number(PauseMsKey, settings.pauseMs);
    const QString wait = text(WaitWhenThrottledKey, QStringLiteral("0"));
    if (wait != u"0" && wait != u"1")
        throw brokenFile(fileName, QStringLiteral("Der Eintrag %1 ist weder 0 noch 1.").arg(WaitWhenThrottledKey));
    settings.waitWhenThrottled = wait == u"1";
    settings.depth = number(DepthKey, settings.depth);
    settings.maxRequestsPerRound = number(MaxRequestsPerRoundKey, settings.maxRequestsPerRound);
    const std::optional<ProxyMode> proxy = ProxyModeNamed(text(ProxyKey, ProxyModeName(ProxyMode::None)));
    if (!proxy)
        throw brokenFile(
            fileName, QStringLiteral("Der Eintrag %1 ist weder none noch system noch list.").arg(ProxyKey));
    settings.proxyMode = *proxy;
    settings.proxyList = ProxyListLines(text(ProxyListKey, QString()));
    file.endGroup();
    file.beginGroup(SourcesGroup);
    settings.youTubeUrl = text(YouTubeUrlKey, QString());
    settings.amazonUrl = text(AmazonUrlKey, QString());
    file.endGroup();
    if (const QString problem = UserSettingsProblem(settings); !problem.isEmpty())
        throw brokenFile(fileName, problem);
    return settings;
}

void WriteUserSettings(const QString& fileName, const UserSettings& settings)
{
    QSettings file(fileName, QSettings::IniFormat);
    // Everything but the window's place goes.
    for (const QString& key : file.allKeys()) {
        if (!key.startsWith(WindowPlaceGroup + u'/'))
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
    if (file.status() != QSettings::NoError || QFileInfo(fileName).isDir())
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
