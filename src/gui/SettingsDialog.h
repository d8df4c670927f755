#pragma once

#include "platform/Settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace tarnel {

// "Einstellungen": language and country for Google, market for Bing, and the pacing of
// the requests. OK closes it only when the choices are valid; otherwise it says why in
// a message box and stays open with the user's entries.
class SettingsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(const UserSettings& settings, QWidget* parent = nullptr);

    // The choices as they stand; "keine Angabe" is the empty value. Those the dialog does
    // not show stay as it was given them.
    UserSettings values() const;

    void accept() override;

private:
    QComboBox* Sprache1; // Google's language (hl)
    QComboBox* Land1; // Google's country (gl)
    QComboBox* Markt1; // Bing's market (mkt)
    QSpinBox* GleichzeitigeAnfragen1; // connections kept busy at once
    QSpinBox* PausezwischenAnfragen1; // milliseconds between two requests
    QCheckBox* BeiDrosselungwarten1; // wait and ask again when the service throttles
    QSpinBox* Tiefe1; // how many rounds a harvest asks: 1 the keywords, 2 and 3 also the suggestions
    QSpinBox* AnfragenjeRunde1; // the most requests of a round after the first
    QCheckBox* VerschluesseltHTTPS1; // ask Google, Bing and YouTube over HTTPS, unread on the way
    QRadioButton* KeinProxy1; // "Kein Proxy": straight to the services, whatever the environment says
    QRadioButton* System1; // "System": the proxies of http_proxy, https_proxy and no_proxy
    QRadioButton* Liste1; // "Liste": the proxies of ProxyListe1, taken in turn
    QPlainTextEdit* ProxyListe1; // the proxy list, one http://, socks5:// or socks5h:// address a line
    // Shown only when tarnel.ini's proxy entries could not be used: no request goes out
    // until OK stores the choice shown here.
    QLabel* ProxyFehler1;
    // The choices the dialog does not show (the addresses of [Quellen]), kept as they came.
    UserSettings unshown_;
};

} // namespace tarnel
