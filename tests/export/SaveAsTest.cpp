/*
 * Runs the "save as" handler on the list in Memo4 with scripted answers in place of the user. Each
 * test sets the text, prepares the save dialog's answer and, where a question may come up, the
 * reply to it, and only then runs the handler. It then checks the file's bytes, the questions
 * asked, the errors shown and the state the dialog keeps. Two questions can stand between the
 * dialog and the file: whether to replace an existing file, and whether to write substitutes for
 * characters the encoding lacks.
 */
#include "lists/TextBoxList.h"
#include "support/FormFixture.h"

#include "ExportTestGrid.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <vector>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

class SaveAs : public testing::Test {
protected:
    SaveAs() : form(f.start()) {}

    // Must stay declared before the form: members are initialised in the order of declaration, and
    // the form reference comes from f.start().
    FormFixture f;
    TForm1& form;
};

// The encoding picked in the dialog decides the bytes; every one but ANSI and ASCII
// reads back to the very text, "€" and "Ł" included.
struct EncodingCase {
    // The name as the dialog lists it; it both picks the encoding and is checked against the
    // dialog's selection afterwards.
    const char16_t* name;
    // The whole file, byte-order mark included.
    QByteArray bytes;
};

// Uses WithParamInterface rather than TestWithParam because SaveAs already derives from
// testing::Test, which must not be inherited twice.
class SaveAsEncoding : public SaveAs, public testing::WithParamInterface<EncodingCase> {};

// Each special character separates encodings: "ä" and "€" are in ANSI but not in ASCII, "Ł" is in
// neither. The text has no line break at its end, so one added by the save would show.
const char16_t* const SavedText = u"Suchvorschläge\r\nwie\r\n€ und Ł";

// QStringEncoder writes no byte-order mark by default, so the expected mark is put in front by
// hand.
QByteArray Encoded(QStringConverter::Encoding encoding, const char* mark)
{
    const QByteArray text = QStringEncoder(encoding).encode(u16(SavedText));
    return QByteArray(mark) + text;
}

TEST_P(SaveAsEncoding, WritesTheChosenEncoding)
{
    form.Memo4.setText(u16(SavedText));
    // The name has no extension, and the file is read back under that very name.
    const QString target = f.folder.file(QStringLiteral("liste"));
    f.saveDialog.answerOk(target, u16(GetParam().name));
    f.questions.queue(Answer::Yes); // ANSI and ASCII: write "Ł" (and "€") as substitutes
    form.Run(&TForm1::Speichernunter1Click);

    EXPECT_TRUE(f.errors.shown().empty());
    EXPECT_EQ(f.folder.read(QStringLiteral("liste")), GetParam().bytes);
    EXPECT_EQ(form.SaveTextFileDialog1.encodings.at(form.SaveTextFileDialog1.encodingIndex), u16(GetParam().name));
    // The encodings with a byte-order mark read back whole; UTF-7 is for other programs.
    const bool lossless = form.SaveTextFileDialog1.encodingIndex >= 2 && form.SaveTextFileDialog1.encodingIndex <= 4;
    // The dialog's list runs ANSI, ASCII, Unicode, Big Endian Unicode, UTF-8, UTF-7 from 0, so 2
    // to 4 are the three with a mark. The file is loaded into Memo1, leaving Memo4, which was
    // saved, out of the comparison.
    if (lossless) {
        Lines(form.Memo1).LoadFromFile(target);
        EXPECT_EQ(form.Memo1.text(), u16(SavedText));
    }
}

// Substitutes differ by character: ASCII turns "ä" into "a" and "Ł" into "L", but "€" into "?".
// UTF-7 writes a character outside ASCII as base64 of its UTF-16 bits: "ä" is 00E4, in groups of
// six bits 0, 14 and 16, hence "+AOQ-".
INSTANTIATE_TEST_SUITE_P(
    Encodings, SaveAsEncoding,
    testing::Values(EncodingCase{u"ANSI", QByteArray("Suchvorschl\xe4ge\r\nwie\r\n\x80 und L")},
                    EncodingCase{u"ASCII", QByteArray("Suchvorschlage\r\nwie\r\n? und L")},
                    EncodingCase{u"Unicode", Encoded(QStringConverter::Utf16LE, "\xFF\xFE")},
                    EncodingCase{u"Big Endian Unicode", Encoded(QStringConverter::Utf16BE, "\xFE\xFF")},
                    EncodingCase{u"UTF-8", Encoded(QStringConverter::Utf8, "\xEF\xBB\xBF")},
                    EncodingCase{u"UTF-7", QByteArray("+/v8-Suchvorschl+AOQ-ge\r\nwie\r\n+IKw- und +AUE-")}));

TEST_F(SaveAs, DialogOpensInTheProjectsFolder)
{
    // Cancelling is enough, since the folder has to be set before the dialog opens.
    f.saveDialog.answerCancel();
    form.Run(&TForm1::Speichernunter1Click);
    EXPECT_EQ(form.SaveTextFileDialog1.initialFolder, form.ProjectsDir());
}

TEST_F(SaveAs, DialogStartsWithAnsiAndTheEncodingLabel)
{
    // Nothing is run here: these are the values the dialog has once the window is started.
    EXPECT_EQ(form.SaveTextFileDialog1.encodingLabel, u16(u"Codierung:"));
    EXPECT_EQ(form.SaveTextFileDialog1.encodings,
              (QStringList{u16(u"ANSI"), u16(u"ASCII"), u16(u"Unicode"), u16(u"Big Endian Unicode"), u16(u"UTF-8"),
                           u16(u"UTF-7")}));
    EXPECT_EQ(form.SaveTextFileDialog1.encodingIndex, 0);
    EXPECT_TRUE(form.SaveTextFileDialog1.fileName.isEmpty());
}

TEST_F(SaveAs, CancelWritesNothingAndKeepsTheLastChoice)
{
    form.Memo4.setText(u16(u"a"));
    const QString first = f.folder.file(QStringLiteral("erste.txt"));
    f.saveDialog.answerOk(first, u16(u"UTF-8"));
    form.Run(&TForm1::Speichernunter1Click);
    // The changed text would show in the file if the cancelled run wrote anything. The dialog must
    // still hold the file name and the UTF-8 position, 4, from the run before.
    form.Memo4.setText(u16(u"b"));
    f.saveDialog.answerCancel();
    form.Run(&TForm1::Speichernunter1Click);

    EXPECT_EQ(f.folder.read(QStringLiteral("erste.txt")), QByteArray("\xEF\xBB\xBF" "a"));
    EXPECT_EQ(form.SaveTextFileDialog1.fileName, first);
    EXPECT_EQ(form.SaveTextFileDialog1.encodingIndex, 4);
    EXPECT_TRUE(f.errors.shown().empty());
}

TEST_F(SaveAs, EmptyListReplacesAnExistingFileWithZeroBytes)
{
    f.folder.write(QStringLiteral("ohne_endung"), "alter Inhalt\r\n");
    Lines(form.Memo4).Clear();
    f.saveDialog.answerOk(f.folder.file(QStringLiteral("ohne_endung")));
    // The file exists already, so the question about replacing it has to be answered with yes for
    // the save to go on.
    f.questions.queue(Answer::Yes);
    form.Run(&TForm1::Speichernunter1Click);

    // Zero bytes also means that no line break is written for an empty list.
    EXPECT_EQ(f.folder.read(QStringLiteral("ohne_endung")), QByteArray());
    EXPECT_FALSE(f.folder.exists(QStringLiteral("ohne_endung.txt")));
}

// An existing file is replaced only after "Ja"; "Nein" writes nothing. The question
// names the file as the status bar does.
TEST_F(SaveAs, AnExistingFileIsReplacedOnlyAfterJa)
{
    f.folder.write(QStringLiteral("projekte/liste.txt"), "alt");
    form.Memo4.setText(u16(u"neu"));
    // The order matters: after "No" the file is still there with its old content, so the second
    // round must ask again before it replaces it.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        f.saveDialog.answerOk(f.folder.file(QStringLiteral("projekte/liste.txt")));
        f.questions.queue(answer);
        form.Run(&TForm1::Speichernunter1Click);
        EXPECT_EQ(f.questions.takeAsked(),
            std::vector<QString>{QStringLiteral("Die Datei projekte/liste.txt existiert bereits. Ersetzen?")});
        EXPECT_EQ(f.folder.read(QStringLiteral("projekte/liste.txt")), answer == Answer::Yes ? "neu" : "alt");
    }
    EXPECT_EQ(form.StatusBar1.text(), QStringLiteral("Gespeichert: projekte/liste.txt (1 Zeile)"));
}

// ANSI and ASCII write substitutes for what they lack only after "Ja"; a list they
// hold whole is written without a question.
TEST_F(SaveAs, SubstitutesAreWrittenOnlyAfterJa)
{
    const struct {
        const char16_t* encoding;
        const char16_t* text;
        bool asks;
    } cases[] = {
        { u"ANSI", u"Grüße, 5 €", false },
        { u"ANSI", u"Łódź", true },
        { u"ASCII", u"kaffee", false },
        { u"ASCII", u"Grüße", true },
        { u"UTF-8", u"Łódź 😀", false },
    };
    for (const auto& c : cases) {
        form.Memo4.setText(u16(c.text));
        for (const Answer answer : { Answer::No, Answer::Yes }) {
            // Without this, a file from an earlier round would bring up the question about
            // replacing it, and the count of questions below would no longer be about substitutes
            // alone.
            QFile::remove(f.folder.file(QStringLiteral("liste.txt")));
            f.saveDialog.answerOk(f.folder.file(QStringLiteral("liste.txt")), u16(c.encoding));
            f.questions.queue(answer);
            form.Run(&TForm1::Speichernunter1Click);
            const std::vector<QString> asked = f.questions.takeAsked();
            EXPECT_EQ(asked.size(), c.asks ? 1u : 0u) << u16(c.text).toStdString();
            if (c.asks) {
                EXPECT_EQ(asked[0], QStringLiteral("Die Liste enthält Zeichen, die in ") + u16(c.encoding)
                        + QStringLiteral(" nicht gespeichert werden können. Mit Ersatzzeichen speichern?"));
            }
            // "Łódź" in ANSI is written only in the round answered with yes; "kaffee" in ASCII is
            // written in both, because nothing is asked.
            const bool written = !c.asks || answer == Answer::Yes;
            EXPECT_EQ(f.folder.exists(QStringLiteral("liste.txt")), written) << u16(c.text).toStdString();
        }
    }
}

TEST_F(SaveAs, UncreatableFileShowsTheErrorAndKeepsTheList)
{
    form.Memo4.setText(u16(u"bleibt"));
    // The folder "fehlt" is never created, so the file cannot be made.
    const QString target = f.folder.file(QStringLiteral("fehlt/liste.txt"));
    f.saveDialog.answerOk(target);
    form.Run(&TForm1::Speichernunter1Click);

    // An assertion, not an expectation: the first error is read next and must exist.
    ASSERT_EQ(f.errors.shown().size(), 1u);
    EXPECT_TRUE(f.errors.shown()[0].text.startsWith(QStringLiteral("Datei \"") + target +
                                                    QStringLiteral("\" kann nicht erstellt werden. ")))
        << f.errors.shown()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(form.Memo4.text(), u16(u"bleibt"));
}

} // namespace
} // namespace tarnel::test
