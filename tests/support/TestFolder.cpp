/*
 * Gives a test its own temporary folder and reads fixtures from the path compiled in as
 * TARNEL_TEST_DATA. Failed opens and short writes throw, so a broken setup is not mistaken for an
 * empty file.
 */
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace tarnel::test {

TestFolder::TestFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
}

void TestFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = file(relative);
    // QFile creates no folders, so the parents of a path like a/b.xml are made first. If that
    // fails, open() fails below.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray TestFolder::read(const QString& relative) const
{
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test file");
    return f.readAll();
}

bool TestFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(file(relative));
}

QString DataFile(const QString& relative)
{
    // Literals are joined at compile time, so the macro must be a string literal.
    return QStringLiteral(TARNEL_TEST_DATA "/") + relative;
}

QByteArray DataFileBytes(const QString& relative)
{
    QFile f(DataFile(relative));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + relative.toStdString());
    return f.readAll();
}

} // namespace tarnel::test
