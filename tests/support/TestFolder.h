#pragma once

#include "support/QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tarnel::test {

// A fresh empty folder for one test, removed afterwards.
class TestFolder {
public:
    TestFolder();

    // The folder with its trailing '/'.
    QString path() const { return dir_.path() + u'/'; }
    QString file(const QString& relative) const { return path() + relative; }

    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

// The path of a fixture file under tests/data/, and its bytes.
QString DataFile(const QString& relative);
QByteArray DataFileBytes(const QString& relative);

} // namespace tarnel::test
