/*
 * Drives the settings dialog with synthetic keys and clicks, then checks the form's stored
 * settings and tarnel.ini. OpenSettings queues the answer before it clicks the menu item; the
 * answer runs while the dialog is open and has to close it, so the expectations that follow see
 * the outcome of OK or Cancel. Widgets are found by object name. A refused OK opens a message box
 * above the dialog, which KeepNextMessage has to be waiting for. One test builds the dialog
 * directly and only compares what goes in with what comes out.
 */
#include "gui/SettingsDialog.h"

#include "ViewTestSupport.h"
#include "platform/UserSettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// Chooses "Einstellungen" in the menu bar with the mouse; `answer` works the dialog.
void OpenSettings(MainWindow& window, const std::function<void(SettingsDialog&)>& answer)
{
    bool opened = false;
    // Queued before the click, because the click does not return while the dialog is open: only a
    // timer firing in the dialog's own event loop can reach it.
    AnswerNextModal([&opened, &answer](QWidget& modal) {
        auto* dialog = qobject_cast<SettingsDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        answer(*dialog);
    });
    QMenuBar& bar = *window.menuBar();
    // The geometry is in the menu bar's coordinates, as the click on the bar needs it.
    const QRect item = bar.actionGeometry(window.findChild<QAction*>(u"Einstellungen1"_s));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, item.center());
    ProcessEvents();
    // Without this check the expectations inside the answer could go unrun and the test would
    // still pass.
    EXPECT_TRUE(opened);
}

// For the tests that use a WindowFixture; the one that prepares a broken file builds its own
// window and calls the other overload.
void OpenSettings(WindowFixture& w, const std::function<void(SettingsDialog&)>& answer)
{
    OpenSettings(w.window(), answer);
}

void Type(QComboBox& box, const QString& text)
{
    // Selecting everything first makes the typing replace the old text, such as "keine Angabe". An
    // empty text has no keys to send, so the selection is deleted instead.
    QTest::keyClick(box.lineEdit(), Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box.lineEdit(), Qt::Key_Delete);
    else
        QTest::keyClicks(box.lineEdit(), text);
}

// The next modal must be a message box: its text goes to message, and OK closes it.
void KeepNextMessage(QString& message)
{
    // Call it right before the click that brings the message up. Inside an answer of OpenSettings
    // the box is the active modal window, above the dialog, so the cast meets the box. The message
    // is held by reference and has to outlive the box.
    AnswerNextModal([&message](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        message = box->text();
        // Ends the box's event loop, so that the click on OK returns and the answer can go on with
        // the dialog.
        box->accept();
    });
}

void Click(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    // Found by its standard role, so the button's translated text does not matter.
    QPushButton* button = dialog.findChild<QDialogButtonBox*>()->button(which);
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(SettingsDialog, KeysAndClicksChooseLanguageMarketAndPaceAndOkStoresThem)
{
    WindowFixture w;
    OpenSettings(w, [](SettingsDialog& dialog) {
        auto& language = *dialog.findChild<QComboBox*>(u"Sprache1"_s);
        // Nothing chosen yet: every code box says so.
        EXPECT_EQ(language.currentText(), u"keine Angabe"_s);
        EXPECT_EQ(dialog.findChild<QComboBox*>(u"Markt1"_s)->currentText(), u"keine Angabe"_s);
        Type(language, u"de"_s);
        Type(*dialog.findChild<QComboBox*>(u"Land1"_s), u"AT"_s);
        Type(*dialog.findChild<QComboBox*>(u"Markt1"_s), u"de-CH"_s);
        auto& parallel = *dialog.findChild<QSpinBox*>(u"GleichzeitigeAnfragen1"_s);
        EXPECT_EQ(parallel.value(), 1);
        // Each key adds one: 1 becomes 2, then 3, the number expected in the stored settings.
        QTest::keyClick(&parallel, Qt::Key_Up);
        QTest::keyClick(&parallel, Qt::Key_Up);
        auto& pause = *dialog.findChild<QSpinBox*>(u"PausezwischenAnfragen1"_s);
        // Selected first, so that 250 replaces the number in the box and is not inserted into it.
        QTest::keyClick(&pause, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&pause, u"250"_s);
        auto& wait = *dialog.findChild<QCheckBox*>(u"BeiDrosselungwarten1"_s);
        EXPECT_FALSE(wait.isChecked());
        // Aims at the box near the left edge. The middle of a wide check box can lie beyond its
        // text, where a click does not toggle it.
        QTest::mouseClick(&wait, Qt::LeftButton, {}, QPoint(4, wait.height() / 2));
        // Taken before OK, while the dialog is open and holds all the new entries.
        EXPECT_TRUE(dialog.grab().save(ArtifactPath(u"settings-dialog.png"_s)));
        Click(dialog, QDialogButtonBox::Ok);
    });

    const UserSettings& stored = w.form().userSettings();
    EXPECT_EQ(stored.googleLanguage, u"de"_s);
    EXPECT_EQ(stored.googleCountry, u"AT"_s);
    EXPECT_EQ(stored.bingMarket, u"de-CH"_s);
    EXPECT_EQ(stored.parallelRequests, 3);
    EXPECT_EQ(stored.pauseMs, 250);
    EXPECT_TRUE(stored.waitWhenThrottled);
    // The settings above are the form's copy in memory; this proves that OK also wrote the file.
    const QByteArray file = w.fixture.folder.read(u"tarnel.ini"_s);
    EXPECT_TRUE(file.contains("BingMarket=de-CH")) << file.toStdString();
    EXPECT_TRUE(w.fixture.errors.shown().empty());
}

// The addresses of [Quellen] are not in the dialog: its OK must not drop them.
TEST(SettingsDialog, TheChoicesItDoesNotShowStayAsTheyCame)
{
    // The two addresses have no widget in the dialog, while the pause has one: values() has to
    // return both kinds unchanged when nobody touches the dialog.
    UserSettings given;
    given.youTubeUrl = u"https://yt.example/s?q=%s"_s;
    given.amazonUrl = u"https://completion.amazon.de/api/2024/s?prefix=%s"_s;
    given.pauseMs = 100;
    SettingsDialog dialog(given);
    const UserSettings values = dialog.values();
    EXPECT_EQ(values.youTubeUrl, given.youTubeUrl);
    EXPECT_EQ(values.amazonUrl, given.amazonUrl);
    EXPECT_EQ(values.pauseMs, 100);
}

// "Tiefe" and the cap of a round are chosen by key and stored with OK.
TEST(SettingsDialog, DepthAndTheCapOfARoundAreStored)
{
    WindowFixture w;
    OpenSettings(w, [](SettingsDialog& dialog) {
        auto& depth = *dialog.findChild<QSpinBox*>(u"Tiefe1"_s);
        EXPECT_EQ(depth.value(), 1);
        EXPECT_EQ(depth.maximum(), 3);
        // One step up from 1 gives the 2 expected below, still under the maximum of 3.
        QTest::keyClick(&depth, Qt::Key_Up);
        auto& cap = *dialog.findChild<QSpinBox*>(u"AnfragenjeRunde1"_s);
        EXPECT_EQ(cap.value(), 1000);
        QTest::keyClick(&cap, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&cap, u"2500"_s);
        Click(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(w.form().userSettings().depth, 2);
    EXPECT_EQ(w.form().userSettings().maxRequestsPerRound, 2500);
    const QByteArray file = w.fixture.folder.read(u"tarnel.ini"_s);
    EXPECT_TRUE(file.contains("Depth=2")) << file.toStdString();
}

// "Verschlüsselt (HTTPS)" is off until clicked; OK stores it, and the dialog shows it
// again the next time; a click back off leaves no trace in tarnel.ini.
TEST(SettingsDialog, AClickChoosesEncryptedRequests)
{
    WindowFixture w;
    // Used for both directions: the caller says which state the box must show on opening, and the
    // click turns it round before OK.
    const auto clickHttps = [](SettingsDialog& dialog, bool checkedBefore) {
        auto& https = *dialog.findChild<QCheckBox*>(u"VerschluesseltHTTPS1"_s);
        // The "&" only marks the shortcut letter; without it the check does not depend on which
        // letter that is.
        EXPECT_EQ(https.text().remove(u'&'), u"Verschlüsselt (HTTPS)"_s);
        EXPECT_EQ(https.isChecked(), checkedBefore);
        QTest::mouseClick(&https, Qt::LeftButton, {}, QPoint(4, https.height() / 2));
        Click(dialog, QDialogButtonBox::Ok);
    };
    OpenSettings(w, [&](SettingsDialog& dialog) { clickHttps(dialog, false); });
    EXPECT_TRUE(w.form().userSettings().https);
    const QByteArray file = w.fixture.folder.read(u"tarnel.ini"_s);
    EXPECT_TRUE(file.contains("Https=1")) << file.toStdString();

    // The second opening proves that the dialog starts from the stored value: the box is on before
    // the click and off after it.
    OpenSettings(w, [&](SettingsDialog& dialog) { clickHttps(dialog, true); });
    EXPECT_FALSE(w.form().userSettings().https);
    // Switched off, the entry is left out altogether and not written as 0.
    EXPECT_FALSE(w.fixture.folder.read(u"tarnel.ini"_s).contains("Https"));
    EXPECT_TRUE(w.fixture.errors.shown().empty());
}

// "Proxy": the list is typed where "Liste" is chosen, stored with OK, shown again the
// next time; a line that is no proxy keeps the dialog open and says which.
TEST(SettingsDialog, TheProxyListIsTypedCheckedAndStored)
{
    WindowFixture w;
    QString message;
    OpenSettings(w, [&message](SettingsDialog& dialog) {
        auto& none = *dialog.findChild<QRadioButton*>(u"KeinProxy1"_s);
        auto& list = *dialog.findChild<QRadioButton*>(u"Liste1"_s);
        auto& lines = *dialog.findChild<QPlainTextEdit*>(u"ProxyListe1"_s);
        EXPECT_TRUE(none.isChecked());
        EXPECT_FALSE(lines.isEnabled());
        QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(8, list.height() / 2));
        // An assertion, since a disabled text box ignores the keys sent below and the rest would
        // fail for the wrong reason.
        ASSERT_TRUE(lines.isEnabled());
        lines.setFocus();
        QTest::keyClicks(&lines, u"http://10.0.0.5:3128"_s);
        QTest::keyClick(&lines, Qt::Key_Return);
        QTest::keyClicks(&lines, u"proxy.example:1080"_s);
        // Queued only now, because the next modal window to open is the message about the list,
        // from the click on OK below.
        KeepNextMessage(message);
        Click(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&lines, Qt::Key_Home);
        QTest::keyClicks(&lines, u"socks5h://"_s);
        Click(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(message,
        u"Proxy-Liste, Zeile 2: \"proxy.example:1080\" ist kein Proxy. Erlaubt sind http://HOST:PORT, "
        "socks5://HOST:PORT und socks5h://HOST:PORT."_s);
    EXPECT_EQ(w.form().userSettings().proxyMode, ProxyMode::List);
    // One entry for each typed line, in the order of the text box.
    EXPECT_EQ(w.form().userSettings().proxyList,
        (QStringList { u"http://10.0.0.5:3128"_s, u"socks5h://proxy.example:1080"_s }));
    const QByteArray file = w.fixture.folder.read(u"tarnel.ini"_s);
    EXPECT_TRUE(file.contains("Proxy=list")) << file.toStdString();

    // Back to "System": the list stays, greyed, for the next time.
    OpenSettings(w, [](SettingsDialog& dialog) {
        auto& lines = *dialog.findChild<QPlainTextEdit*>(u"ProxyListe1"_s);
        EXPECT_EQ(lines.toPlainText(), u"http://10.0.0.5:3128\nsocks5h://proxy.example:1080"_s);
        auto& system = *dialog.findChild<QRadioButton*>(u"System1"_s);
        QTest::mouseClick(&system, Qt::LeftButton, {}, QPoint(8, system.height() / 2));
        EXPECT_FALSE(lines.isEnabled());
        Click(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(w.form().userSettings().proxyMode, ProxyMode::System);
    // Choosing another mode changes only the mode; both proxies stay stored.
    EXPECT_EQ(w.form().userSettings().proxyList.size(), 2);
}

// On a file with broken entries the dialog shows what could be read and the defaults of
// the rest; OK writes every entry it read with the change, keeps the old file as
// tarnel.ini.bak and lets requests go out again.
TEST(SettingsDialog, OkAfterBrokenEntriesWritesTheReadableOnesAndKeepsTheOldFile)
{
    // Not a WindowFixture, because that one starts the form in its constructor, and the broken
    // file has to be in the folder before the start.
    FormFixture f;
    // Two entries are broken: "abc" is no number, and "List" is not the "list" the program writes.
    // The others are readable and have to survive, including the address in [Quellen], which the
    // dialog does not show.
    const QByteArray old = "[Einstellungen]\nGoogleLanguage=de\nParallelRequests=abc\nPauseMs=250\nProxy=List\n"
                           "ProxyList=http://10.0.0.5:3128\n[Quellen]\nAmazonUrl=https://az.example/s?prefix=%s\n";
    f.folder.write(u"tarnel.ini"_s, old);
    f.start();
    // Both broken entries together give one message. Taking it away here lets the check after OK
    // see only new errors.
    ASSERT_EQ(f.errors.takeShown().size(), 1u);
    ASSERT_FALSE(f.form().userSettings().proxyProblem.isEmpty());
    // Declared after the fixture, so it is destroyed before the form it shows.
    MainWindow window(f.form());
    window.show();
    ProcessEvents();

    OpenSettings(window, [](SettingsDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>(u"Sprache1"_s)->currentText(), u"de"_s);
        EXPECT_EQ(dialog.findChild<QSpinBox*>(u"GleichzeitigeAnfragen1"_s)->value(), 1);
        EXPECT_EQ(dialog.findChild<QSpinBox*>(u"PausezwischenAnfragen1"_s)->value(), 250);
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(u"KeinProxy1"_s)->isChecked());
        EXPECT_EQ(dialog.findChild<QPlainTextEdit*>(u"ProxyListe1"_s)->toPlainText(), u"http://10.0.0.5:3128"_s);
        // Asks whether the label is shown within the dialog, whatever the state of the dialog's
        // own window.
        EXPECT_TRUE(dialog.findChild<QLabel*>(u"ProxyFehler1"_s)->isVisibleTo(&dialog));
        Type(*dialog.findChild<QComboBox*>(u"Markt1"_s), u"de-AT"_s);
        Click(dialog, QDialogButtonBox::Ok);
    });

    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_TRUE(f.form().userSettings().proxyProblem.isEmpty());
    // The copy has to equal the old text byte for byte, broken entries included.
    EXPECT_EQ(f.folder.read(u"tarnel.ini.bak"_s), old);
    const QByteArray written = f.folder.read(u"tarnel.ini"_s);
    // The line end belongs to each entry: "ParallelRequests=1" alone would also match 10. The
    // unreadable "abc" has become the default 1 that the dialog showed.
    for (const char* entry : { "GoogleLanguage=de\n", "BingMarket=de-AT\n", "ParallelRequests=1\n", "PauseMs=250\n",
             "ProxyList=http://10.0.0.5:3128\n" })
        EXPECT_TRUE(written.contains(entry)) << entry << " in " << written.toStdString();
    // "Kein Proxy" was chosen, which is stored by leaving the entry out. "ProxyList=" does not
    // match here, since "Proxy" is not followed by "=" in it.
    EXPECT_FALSE(written.contains("Proxy=")) << written.toStdString();
    // Reads the new file afresh: no message means that no broken entry is left, and the address
    // shows that [Quellen] was written too.
    const UserSettingsReading again = ReadUserSettings(f.form().UserSettingsFile());
    EXPECT_TRUE(again.message.isEmpty()) << again.message.toStdString();
    EXPECT_EQ(again.settings.amazonUrl, u"https://az.example/s?prefix=%s"_s);

    // A sound file shows no word of a broken proxy.
    OpenSettings(window, [](SettingsDialog& dialog) {
        EXPECT_FALSE(dialog.findChild<QLabel*>(u"ProxyFehler1"_s)->isVisibleTo(&dialog));
        Click(dialog, QDialogButtonBox::Cancel);
    });
}

TEST(SettingsDialog, BadInputKeepsTheDialogOpenWithAGermanMessageAndCancelStoresNothing)
{
    WindowFixture w;
    UserSettings before;
    before.bingMarket = u"en-US"_s;
    // Stored through the form, so that the dialog opens with a choice; the file is read only
    // afterwards, as the state that Cancel must leave alone.
    w.form().StoreUserSettings(before);
    const QByteArray fileBefore = w.fixture.folder.read(u"tarnel.ini"_s);

    QString message;
    bool stayedOpen = false;
    OpenSettings(w, [&message, &stayedOpen](SettingsDialog& dialog) {
        auto& market = *dialog.findChild<QComboBox*>(u"Markt1"_s);
        // The stored choice is shown; an empty box means "keine Angabe" too.
        EXPECT_EQ(market.currentText(), u"en-US"_s);
        // Emptied along with the bad market: the message names only the market, so the empty
        // language was no reason to refuse.
        Type(*dialog.findChild<QComboBox*>(u"Sprache1"_s), QString());
        // The space is what makes this invalid; with "-" in its place it would be the stored
        // value.
        Type(market, u"en US"_s);
        KeepNextMessage(message);
        Click(dialog, QDialogButtonBox::Ok);
        // Noted before Cancel, which closes the dialog. The text must also still be there for the
        // user to correct.
        stayedOpen = dialog.isVisible();
        EXPECT_EQ(market.currentText(), u"en US"_s);
        Click(dialog, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(message,
        u"Ungültige Angabe für den Markt (Bing): \"en US\". Erlaubt sind Buchstaben, Ziffern und "
        "\"-\", höchstens 16 Zeichen."_s);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(w.form().userSettings().bingMarket, u"en-US"_s);
    EXPECT_EQ(w.fixture.folder.read(u"tarnel.ini"_s), fileBefore);
}

} // namespace
} // namespace tarnel::test
