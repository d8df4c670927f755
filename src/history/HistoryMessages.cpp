/*
 * Turns SQLite failures into HistoryErrors with a text for the user. ErrorFor sorts out a busy
 * file first, then takes the cause from Reason and the kind from CannotWrite; both rest on
 * DiskFull and NotPermitted, so text and kind agree. Damage has no branch in ErrorFor, so callers
 * that treat it differently ask IsDamage first. No state is kept between calls.
 */
#include "history/HistoryMessages.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sqlite3.h>

namespace tarnel::history {
namespace {

using Kind = HistoryError::Kind;

// How a message about something not done ends, by what the user was doing.
QString NotDone(Operation operation)
{
    switch (operation) {
    case Operation::Open:
        return QStringLiteral("Tarnel arbeitet ohne Verlauf weiter.");
    case Operation::Record:
        return QStringLiteral("Dieser Lauf wurde nicht eingetragen.");
    case Operation::Delete:
        return QStringLiteral("Die Läufe des Projekts wurden nicht gelöscht.");
    // A failed read leaves nothing undone, so the empty result makes Sentence add no tail.
    case Operation::Read:
        break;
    }
    return QString();
}

QString Sentence(const QString& text, Operation operation)
{
    const QString tail = NotDone(operation);
    return tail.isEmpty() ? text : text + u' ' + tail;
}

// The system's error counts beside SQLite's code: an exhausted quota (EDQUOT) or a file-size limit
// (EFBIG) is told as a full disk too.
bool DiskFull(const sqlite::Failure& failure)
{
    const int e = failure.systemErrno();
    return failure.primaryCode() == SQLITE_FULL || e == ENOSPC || e == EDQUOT || e == EFBIG;
}

bool NotPermitted(const sqlite::Failure& failure)
{
    const int primary = failure.primaryCode();
    const int e = failure.systemErrno();
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH
        || e == EACCES || e == EPERM || e == EROFS;
}

// Why the file cannot be used, as the end of "… kann nicht geschrieben werden: ".
QString Reason(const sqlite::Failure& failure, const QString& file)
{
    // Goes from the most specific cause to the least. The folder test must precede NotPermitted:
    // SQLite answers a directory with SQLITE_CANTOPEN, which would otherwise be told as a missing
    // permission.
    if (DiskFull(failure))
        return QStringLiteral("der Datenträger ist voll");
    const QFileInfo info(file);
    if (info.isDir())
        return QStringLiteral("„%1“ ist ein Ordner").arg(QDir::toNativeSeparators(file));
    if (NotPermitted(failure)) {
        if (failure.systemErrno() == EROFS)
            return QStringLiteral("das Dateisystem ist schreibgeschützt");
        // The folder is asked before the file, since SQLite must create its -wal or -journal there
        // even when the file itself is writable.
        if (!QFileInfo(info.absolutePath()).isWritable())
            return QStringLiteral("der Ordner „%1“ ist schreibgeschützt")
                .arg(QDir::toNativeSeparators(info.absolutePath()));
        if (info.exists() && !info.isWritable())
            return QStringLiteral("die Datei „%1“ ist schreibgeschützt").arg(QDir::toNativeSeparators(file));
        return QStringLiteral("keine Berechtigung für „%1“").arg(QDir::toNativeSeparators(file));
    }
    if (failure.primaryCode() == SQLITE_IOERR)
        return QStringLiteral("Ein-/Ausgabefehler bei „%1“").arg(QDir::toNativeSeparators(file));
    return QStringLiteral("SQLite meldet „%1“ (Fehler %2)").arg(QString::fromUtf8(failure.what())).arg(failure.code());
}

} // namespace

bool CannotWrite(const sqlite::Failure& failure)
{
    return DiskFull(failure) || NotPermitted(failure) || failure.primaryCode() == SQLITE_IOERR;
}

bool IsDamage(const sqlite::Failure& failure)
{
    return failure.primaryCode() == SQLITE_CORRUPT || failure.primaryCode() == SQLITE_NOTADB;
}

HistoryError ErrorFor(const sqlite::Failure& failure, Operation operation, const QString& file)
{
    // Comes before Reason, which has no wording for a lock and would pass on SQLite's own English
    // text.
    if (failure.primaryCode() == SQLITE_BUSY || failure.primaryCode() == SQLITE_LOCKED) {
        // Has its own text because NotDone's sentence begins with a capital "Dieser", which would
        // be wrong after the semicolon. Opening gives "…belegt; Tarnel arbeitet ohne Verlauf
        // weiter.", reading just "…belegt."
        if (operation == Operation::Record)
            return HistoryError(
                Kind::Busy, QStringLiteral("Der Verlauf ist gerade belegt; dieser Lauf wurde nicht eingetragen."));
        const QString tail = NotDone(operation);
        return HistoryError(Kind::Busy,
            QStringLiteral("Der Verlauf ist gerade belegt") + (tail.isEmpty() ? QStringLiteral(".") : u"; " + tail));
    }
    const QString reason = Reason(failure, file);
    if (CannotWrite(failure)) {
        // CannotWrite is also true for input/output errors and refused access met while reading,
        // hence the second wording. Recording on a full disk gives "…geschrieben werden: der
        // Datenträger ist voll. Dieser Lauf wurde nicht eingetragen."
        const QString text = operation == Operation::Read
            ? QStringLiteral("Der Verlauf kann nicht gelesen werden: %1.")
            : QStringLiteral("Der Verlauf kann nicht geschrieben werden: %1.");
        return HistoryError(Kind::Unwritable, Sentence(text.arg(reason), operation));
    }
    return HistoryError(Kind::Failed, Sentence(QStringLiteral("Fehler im Verlauf: %1.").arg(reason), operation));
}

QString MovedAsideNotice(const QString& asideName)
{
    return QStringLiteral(
        "Der Verlauf war beschädigt und wurde als %1 beiseitegelegt; ein neuer Verlauf wurde begonnen.")
        .arg(asideName);
}

HistoryError DamagedError(const QString& notice, Operation operation)
{
    return HistoryError(Kind::Damaged, Sentence(notice, operation));
}

HistoryError DamagedLeftError(const QString& file)
{
    return HistoryError(Kind::Damaged,
        QStringLiteral("Der Verlauf „%1“ ist beschädigt. Er wird beim nächsten Eintragen eines Laufs beiseitegelegt "
                       "und ein neuer begonnen.")
            .arg(QDir::toNativeSeparators(file)));
}

// The reason is the message of MoveAside's AppError; it must come without a full stop, as the text
// here adds one.
HistoryError NotMovedAsideError(const QString& reason, Operation operation)
{
    return HistoryError(Kind::Damaged,
        Sentence(QStringLiteral("Der Verlauf ist beschädigt und lässt sich nicht beiseitelegen: %1.").arg(reason),
            operation));
}

// As a HistoryError it passes the handlers for sqlite::Failure in History, so a newer file is
// neither retried nor set aside.
HistoryError TooNewError(const QString& file, int version, int known)
{
    return HistoryError(Kind::TooNew,
        QStringLiteral("Der Verlauf „%1“ stammt von einer neueren Version von Tarnel (Schema %2, diese Version "
                       "kennt bis %3) und bleibt unverändert. Tarnel arbeitet ohne Verlauf weiter.")
            .arg(QDir::toNativeSeparators(file))
            .arg(version)
            .arg(known));
}

} // namespace tarnel::history
