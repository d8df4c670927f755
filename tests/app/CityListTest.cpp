// "Städte" without a staedte.txt: the shipped list of German cities is offered, and
// written as the user's file only on "Ja".
#include "support/FakeHttpServer.h"
#include "support/FormFixture.h"

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

TEST(CityList, AMissingCityFileIsOfferedFromTheShippedListAndWrittenOnYes)
{
    FakeHttpServer server; // answers nothing: the harvest's failures do not matter here
    FormFixture f;
    f.settings.googleSuggestHost = server.address();
    f.settings.timeoutOverrideMs = 2000;
    TForm1& form = f.start();
    form.Memo1.setText(u"rasen"_s);

    // "Nein": nothing is written and nothing asked of the service.
    form.Run(&TForm1::Button6Click);
    EXPECT_EQ(f.questions.takeAsked().size(), 1u);
    EXPECT_FALSE(f.folder.exists(u"staedte.txt"_s));
    EXPECT_EQ(form.Memo1.text(), u"rasen"_s); // as typed
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(f.errors.takeShown().empty());

    // "Ja": the list becomes staedte.txt (a list file like the others: Windows-1252,
    // CR LF) and the keywords are multiplied by it.
    f.questions.queue(Answer::Yes);
    form.Run(&TForm1::Button6Click);
    EXPECT_EQ(f.questions.takeAsked().size(), 1u);
    const QByteArray written = f.folder.read(u"staedte.txt"_s);
    EXPECT_TRUE(written.startsWith("Berlin\r\nHamburg\r\nM\xfcnchen\r\nK\xf6ln\r\n")) << written.left(60).toStdString();
    EXPECT_GE(written.count("\r\n"), 75);
    EXPECT_TRUE(form.Memo1.text().startsWith(u"Berlin rasen\r\nHamburg rasen\r\nMünchen rasen"_s));

    // Once there, the user's file is used as it is, without a question.
    f.folder.write(u"staedte.txt"_s, "Jena\r\n");
    form.Memo1.setText(u"rasen"_s);
    form.Run(&TForm1::Button6Click);
    EXPECT_TRUE(f.questions.takeAsked().empty());
    EXPECT_EQ(form.Memo1.text(), u"Jena rasen\r\n"_s);
}

} // namespace
} // namespace tarnel::test
