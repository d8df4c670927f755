#pragma once

#include "controls/ControlModel.h"
#include "overview/QuestionOverview.h"

namespace tarnel {

// The groups the page "Übersicht" draws; its views redraw when they change.
class OverviewModel : public ControlModel {
    Q_OBJECT
public:
    using ControlModel::ControlModel;

    const QuestionOverview& overview() const { return overview_; }
    void setOverview(QuestionOverview overview)
    {
        if (overview == overview_)
            return;
        overview_ = std::move(overview);
        notify();
    }

private:
    QuestionOverview overview_;
};

} // namespace tarnel
