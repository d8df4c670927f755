#include "platform/HttpClient.h"

#include "platform/AppError.h"

namespace tarnel {

class HttpClient::Impl {
public:
    Options options;
};

HttpClient::HttpClient(Options options) : impl_(std::make_unique<Impl>(Impl{options})) {}
HttpClient::~HttpClient() = default;

QString HttpClient::Get(const HostAddress&, const QString&)
{
    throw AppError(QStringLiteral("not built yet"));
}

} // namespace tarnel
