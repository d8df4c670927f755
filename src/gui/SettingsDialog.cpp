/*
 * Builds the settings window from a UserSettings value and reads its controls back into a new one.
 * The constructor fills the controls, values() collects them, and accept() puts that collection
 * through UserSettingsProblem before it lets the dialog close. Nothing is stored here: the entries
 * leave through values(). A setting with a control has to be handled in both the constructor and
 * values(), otherwise what the user enters is lost.
 */
#include "gui/SettingsDialog.h"

#include "platform/UserSettingsFile.h"
#include "suggest/HarvestPacing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarnel {

namespace {

// Both the shown text and the marker for an empty code, so codeBox and codeOf must use this same
// constant.
const QString NoChoice = QStringLiteral("keine Angabe");

// An editable list of common codes; the first entry sends nothing.
QComboBox* codeBox(QWidget* parent, const char* name, const QStringList& common, const QString& value)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItem(NoChoice);
    box->addItems(common);
    // In an editable box this sets the text itself, so a stored code missing from the list, say
    // "pl", still shows and is read back unchanged.
    box->setCurrentText(value.isEmpty() ? NoChoice : value);
    return box;
}

// Reverses codeBox: "keine Angabe" gives an empty string and " de " gives "de". A field the user
// has cleared gives an empty string too.
QString codeOf(const QComboBox& box)
{
    const QString text = box.currentText().trimmed();
    return text == NoChoice ? QString() : text;
}

} // namespace

// The order in which the controls are created is also their Tab order, so it follows the layout
// from top to bottom; a new control belongs at the matching place.
SettingsDialog::SettingsDialog(const UserSettings& settings, QWidget* parent)
    : QDialog(parent)
    , unshown_(settings)
{
    setObjectName(QStringLiteral("Einstellungen"));
    setWindowTitle(QStringLiteral("Einstellungen"));

    Sprache1 = codeBox(this, "Sprache1",
        { QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("es"),
            QStringLiteral("nl") },
        settings.googleLanguage);
    Land1 = codeBox(this, "Land1",
        { QStringLiteral("DE"), QStringLiteral("AT"), QStringLiteral("CH"), QStringLiteral("US"), QStringLiteral("GB"),
            QStringLiteral("FR") },
        settings.googleCountry);
    Markt1 = codeBox(this, "Markt1",
        { QStringLiteral("de-DE"), QStringLiteral("de-AT"), QStringLiteral("de-CH"), QStringLiteral("en-US"),
            QStringLiteral("en-GB"), QStringLiteral("fr-FR") },
        settings.bingMarket);

    GleichzeitigeAnfragen1 = new QSpinBox(this);
    GleichzeitigeAnfragen1->setObjectName(QStringLiteral("GleichzeitigeAnfragen1"));
    GleichzeitigeAnfragen1->setRange(1, MaxParallelRequests);
    GleichzeitigeAnfragen1->setValue(settings.parallelRequests);

    PausezwischenAnfragen1 = new QSpinBox(this);
    PausezwischenAnfragen1->setObjectName(QStringLiteral("PausezwischenAnfragen1"));
    // The range has to be set before the value. A new QSpinBox allows 0 to 99 and clamps what it
    // is given, so a stored pause of 500 set first would become 99 and stay so. The other spin
    // boxes keep the same order.
    PausezwischenAnfragen1->setRange(0, MaxPauseMs);
    PausezwischenAnfragen1->setSingleStep(100);
    PausezwischenAnfragen1->setSuffix(QStringLiteral(" ms"));
    PausezwischenAnfragen1->setValue(settings.pauseMs);

    BeiDrosselungwarten1 = new QCheckBox(QStringLiteral("Bei &Drosselung warten"), this);
    BeiDrosselungwarten1->setObjectName(QStringLiteral("BeiDrosselungwarten1"));
    BeiDrosselungwarten1->setChecked(settings.waitWhenThrottled);
    // Says how long a refused keyword is asked again before it counts as failed.
    BeiDrosselungwarten1->setToolTip(
        QStringLiteral("Antwortet der Dienst mit 429 oder 503, werden alle Anfragen langsamer und Retry-After wird "
                       "abgewartet; ein Keyword gilt erst nach %1 Minuten Ablehnung als fehlgeschlagen.")
            .arg(ThrottleGiveUpSeconds / 60));

    Tiefe1 = new QSpinBox(this);
    Tiefe1->setObjectName(QStringLiteral("Tiefe1"));
    Tiefe1->setRange(1, MaxDepth);
    Tiefe1->setValue(settings.depth);
    Tiefe1->setToolTip(QStringLiteral("1: die Vorschläge der Keywords; 2 und 3: auch die Vorschläge der gefundenen "
                                      "Vorschläge, eine Runde je Stufe."));

    AnfragenjeRunde1 = new QSpinBox(this);
    AnfragenjeRunde1->setObjectName(QStringLiteral("AnfragenjeRunde1"));
    AnfragenjeRunde1->setRange(1, MaxRequestsPerRoundLimit);
    AnfragenjeRunde1->setSingleStep(100);
    AnfragenjeRunde1->setValue(settings.maxRequestsPerRound);

    VerschluesseltHTTPS1 = new QCheckBox(QStringLiteral("&Verschlüsselt (HTTPS)"), this);
    VerschluesseltHTTPS1->setObjectName(QStringLiteral("VerschluesseltHTTPS1"));
    VerschluesseltHTTPS1->setChecked(settings.https);
    VerschluesseltHTTPS1->setToolTip(QStringLiteral("Google, Bing und YouTube über HTTPS fragen: Niemand unterwegs, "
                                                    "auch kein Proxy, liest die Keywords. Amazon immer."));

    // addRow makes each field the buddy of its label, so Alt with the marked letter moves the
    // focus there. The letters are unique across the dialog, which is why "System" and "Liste"
    // below use y and i: S and L are taken here.
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Sprache (Google, hl):"), Sprache1);
    form->addRow(QStringLiteral("&Land (Google, gl):"), Land1);
    form->addRow(QStringLiteral("&Markt (Bing, mkt):"), Markt1);
    form->addRow(QStringLiteral("&Gleichzeitige Anfragen:"), GleichzeitigeAnfragen1);
    form->addRow(QStringLiteral("&Pause zwischen Anfragen:"), PausezwischenAnfragen1);
    form->addRow(BeiDrosselungwarten1);
    form->addRow(QStringLiteral("&Tiefe:"), Tiefe1);
    form->addRow(QStringLiteral("Höchstens Anfragen je &Runde:"), AnfragenjeRunde1);
    form->addRow(VerschluesseltHTTPS1);

    auto* proxy = new QGroupBox(QStringLiteral("Proxy"), this);
    // The three radio buttons share the group box as parent, and that alone makes them exclude
    // each other.
    KeinProxy1 = new QRadioButton(QStringLiteral("&Kein Proxy"), proxy);
    KeinProxy1->setObjectName(QStringLiteral("KeinProxy1"));
    System1 = new QRadioButton(QStringLiteral("S&ystem"), proxy);
    System1->setObjectName(QStringLiteral("System1"));
    System1->setToolTip(QStringLiteral("Die Proxys aus http_proxy, https_proxy und no_proxy"));
    Liste1 = new QRadioButton(QStringLiteral("L&iste"), proxy);
    Liste1->setObjectName(QStringLiteral("Liste1"));
    ProxyListe1 = new QPlainTextEdit(proxy);
    ProxyListe1->setObjectName(QStringLiteral("ProxyListe1"));
    // Tab leaves the list for the next control instead of putting a tab character into a proxy
    // line.
    ProxyListe1->setTabChangesFocus(true);
    ProxyListe1->setPlaceholderText(QStringLiteral("http://HOST:PORT\nsocks5://HOST:PORT\nsocks5h://HOST:PORT"));
    ProxyListe1->setToolTip(QStringLiteral("Ein Proxy je Zeile; die Anfragen gehen abwechselnd über jeden. "
                                           "Name und Kennwort werden nicht gespeichert."));
    ProxyListe1->setPlainText(settings.proxyList.join(u'\n'));
    // A few lines show; more scroll.
    ProxyListe1->setFixedHeight(ProxyListe1->fontMetrics().lineSpacing() * 4 + 12);
    const std::pair<ProxyMode, QRadioButton*> modes[]
        = { { ProxyMode::None, KeinProxy1 }, { ProxyMode::System, System1 }, { ProxyMode::List, Liste1 } };
    // Compares every button with the stored mode, so one is checked: for ProxyMode::List the first
    // two get false and Liste1 gets true.
    for (const auto& [mode, button] : modes)
        button->setChecked(settings.proxyMode == mode);
    // The list is typed into where it is used.
    ProxyListe1->setEnabled(Liste1->isChecked());
    // The signal comes only when the button changes, so the starting state had to be set
    // separately above.
    connect(Liste1, &QRadioButton::toggled, ProxyListe1, &QWidget::setEnabled);
    ProxyFehler1 = new QLabel(QStringLiteral("Die Proxy-Einstellung in tarnel.ini ist fehlerhaft. Bis OK eine "
                                             "gültige speichert, wird keine Anfrage gesendet."),
        proxy);
    ProxyFehler1->setObjectName(QStringLiteral("ProxyFehler1"));
    ProxyFehler1->setWordWrap(true);
    // The label has a fixed text; proxyProblem only decides whether it shows.
    ProxyFehler1->setVisible(!settings.proxyProblem.isEmpty());
    auto* proxyLayout = new QVBoxLayout(proxy);
    proxyLayout->addWidget(ProxyFehler1);
    auto* proxyModes = new QHBoxLayout;
    proxyModes->addWidget(KeinProxy1);
    proxyModes->addWidget(System1);
    proxyModes->addWidget(Liste1);
    proxyModes->addStretch();
    proxyLayout->addLayout(proxyModes);
    proxyLayout->addWidget(ProxyListe1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Set by hand because Qt's own caption stays English when its translation is not installed.
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(proxy);
    layout->addWidget(buttons);
}

UserSettings SettingsDialog::values() const
{
    // Starting from the settings the dialog was opened with carries fields that have no control
    // here through unchanged.
    UserSettings settings = unshown_;
    settings.googleLanguage = codeOf(*Sprache1);
    settings.googleCountry = codeOf(*Land1);
    settings.bingMarket = codeOf(*Markt1);
    settings.parallelRequests = GleichzeitigeAnfragen1->value();
    settings.pauseMs = PausezwischenAnfragen1->value();
    settings.waitWhenThrottled = BeiDrosselungwarten1->isChecked();
    settings.depth = Tiefe1->value();
    settings.maxRequestsPerRound = AnfragenjeRunde1->value();
    settings.https = VerschluesseltHTTPS1->isChecked();
    // None is what remains when neither of the other two buttons is checked.
    settings.proxyMode = Liste1->isChecked() ? ProxyMode::List
        : System1->isChecked()               ? ProxyMode::System
                                             : ProxyMode::None;
    // Read in every mode, even while the field is disabled, so switching to "System" does not
    // discard a list already typed.
    settings.proxyList = ProxyListLines(ProxyListe1->toPlainText());
    return settings;
}

void SettingsDialog::accept()
{
    // Checks exactly what a caller would get from values(). On a problem the box explains it and
    // the dialog stays open with all entries kept, so the user can correct them or cancel.
    const QString problem = UserSettingsProblem(values());
    if (!problem.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, windowTitle(), problem, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("SettingsProblem"));
        box.exec();
        return;
    }
    // Only this call closes the dialog with the Accepted result. The controls outlive it, so
    // values() can still be read afterwards.
    QDialog::accept();
}

} // namespace tarnel
