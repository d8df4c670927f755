#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// What a fuzz target asserts: a broken rule stops the run with the rule and the text
// that broke it, so that libFuzzer saves the input as a crash.
[[noreturn]] inline void FuzzFailure(const char* rule, const QString& detail = {})
{
    std::fprintf(stderr, "\nVIOLATED: %s\n", rule);
    if (!detail.isEmpty()) {
        // Controls written as \xNN, so that the shown text is exactly what was produced.
        QByteArray shown;
        for (const char c : detail.toUtf8()) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F)
                shown += QByteArray("\\x") + QByteArray::number(u, 16).rightJustified(2, '0');
            else
                shown += c;
        }
        std::fprintf(stderr, "  in: %s\n", shown.constData());
    }
    std::abort();
}

inline void FuzzRequire(bool holds, const char* rule, const QString& detail = {})
{
    if (!holds)
        FuzzFailure(rule, detail);
}
