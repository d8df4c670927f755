#pragma once

#include <QString>

#include <functional>

namespace tarnel::test {

// Runs the action in a forked child process and returns its exit code (128 + the
// signal when a signal ended it): for what must not touch the test process itself, a
// file-size limit or dropped rights. An exception in the action gives 98.
int InChild(const std::function<int()>& action);

// Runs the action in a forked child process and returns the text it returned, for
// tests that check in the parent what happened in the child. A signal that ends the
// child, or an exception, gives a text that says so.
QString TextFromChild(const std::function<QString()>& action);

// Inside such a child: gives up the rights of root for those of "nobody", so that file
// permissions apply. Ends the child with 97 when that fails.
void DropRoot();

} // namespace tarnel::test
