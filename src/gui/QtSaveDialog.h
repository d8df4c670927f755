#pragma once

#include "controls/UserInterface.h"

#include <QPointer>

class QWidget;

namespace tarnel {

// The save dialog: the toolkit's own (non-native) file dialog in save mode with its
// standard title, no filter, no default extension and no overwrite question, plus the
// encoding list. The chosen name and encoding are kept in the SaveDialogModel and
// offered again next time. A model with file types offers them as filters and adds the
// first one's extension to a name typed without; one without encodings shows no list.
class QtSaveDialog final : public SaveDialogHost {
public:
    void setParentWindow(QWidget* window) { parent_ = window; }
    bool execute(SaveDialogModel& dialog) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace tarnel
