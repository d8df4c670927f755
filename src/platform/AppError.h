#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tarnel {

// The one exception type of the program. Its message is the German text the user
// sees in the error box, so it is built where the failure is understood.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

} // namespace tarnel
