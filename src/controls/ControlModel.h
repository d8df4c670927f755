#pragma once

#include <QObject>

namespace tarnel {

// Base of every control model. A model holds what its control shows; a view (or
// nothing, when the program runs headless) listens to changed() and redraws.
// While an update bracket is open the model stays silent; the outermost endUpdate()
// announces one change so that the control is redrawn exactly once.
class ControlModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void beginUpdate() { ++updateCount_; }
    void endUpdate()
    {
        if (updateCount_ > 0 && --updateCount_ == 0)
            Q_EMIT changed();
    }
    int updateCount() const { return updateCount_; }

Q_SIGNALS:
    void changed();

protected:
    void notify()
    {
        if (updateCount_ == 0)
            Q_EMIT changed();
    }

private:
    int updateCount_ = 0;
};

} // namespace tarnel
