#include "feeds/rssreader.h"

namespace tarnel {

bool DownloadToFile(const QString&, const QString&, const Settings&)
{
    return false;
}

Trss_reader::Trss_reader(MainWindowTargets targets, const Settings& settings) : main_(targets), settings_(settings) {}

void Trss_reader::btnRefreshClick() {}

} // namespace tarnel
