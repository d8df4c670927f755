/*
 * Formats a history of one run as CSV and as JSON to fix how an end that was never set appears in
 * either form.
 */
#include "RunList.h"

#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarnel::test {
namespace {

using namespace Qt::StringLiterals;

// The window may record a run whose end it does not know.
TEST(RunList, AnUnknownEndIsEmptyInCsvAndNullInJson)
{
    HistoryRun run;
    run.id = 7;
    run.source = u"google"_s;
    run.started = QDateTime(QDate(2026, 3, 1), QTime(2, 0, 9), QTimeZone::utc());
    const QByteArray csv = cli::FormatRuns({ run }, cli::Format::Csv, FormulaGuard::Apostrophe);
    // The leading line break shows that another line comes before the row. The empty third field
    // is the unset end.
    EXPECT_TRUE(csv.endsWith("\r\n7,2026-03-01T02:00:09Z,,google,,,,,1,0,0,0,0,0,false,false\r\n"))
        << csv.toStdString();
    const QJsonObject object
        = QJsonDocument::fromJson(cli::FormatRuns({ run }, cli::Format::Json, FormulaGuard::Apostrophe))
              .array()
              .at(0)
              .toObject();
    EXPECT_EQ(object.value(u"started"_s).toString(), u"2026-03-01T02:00:09Z"_s);
    // A key that is absent reads as undefined, not null, so this also requires "ended" to be
    // written.
    EXPECT_TRUE(object.value(u"ended"_s).isNull());
    EXPECT_TRUE(object.value(u"cancelled"_s).isBool());
}

} // namespace
} // namespace tarnel::test
