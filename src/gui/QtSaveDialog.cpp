#include "gui/QtSaveDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

namespace tarnel {

namespace {

// The extension of a filter such as "PNG-Bild (*.png)": "png".
QString defaultSuffix(const QString& nameFilter)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)")).match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

bool QtSaveDialog::execute(SaveDialogModel& dialog)
{
    QFileDialog box(parent_.data());
    // Only the toolkit's own dialog can take the extra encoding list.
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::DontConfirmOverwrite);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    if (!dialog.nameFilters.isEmpty()) {
        box.setNameFilters(dialog.nameFilters);
        // A name typed without an extension gets the file type's.
        box.setDefaultSuffix(defaultSuffix(dialog.nameFilters.constFirst()));
    }

    if (!dialog.fileName.isEmpty())
        box.selectFile(dialog.fileName);
    else if (!dialog.initialFolder.isEmpty())
        box.setDirectory(dialog.initialFolder);

    // A file type with a fixed encoding (a picture, a workbook) offers none.
    QComboBox* encodings = nullptr;
    if (!dialog.encodings.isEmpty()) {
        encodings = new QComboBox(&box);
        encodings->setObjectName(QStringLiteral("encodings"));
        encodings->addItems(dialog.encodings);
        encodings->setCurrentIndex(dialog.encodingIndex);
        auto* label = new QLabel(dialog.encodingLabel, &box);
        label->setBuddy(encodings);
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            const int row = grid->rowCount();
            grid->addWidget(label, row, 0);
            grid->addWidget(encodings, row, 1);
        } else {
            // The list is only offered where the dialog has room for it; the file is
            // written the same either way.
            label->hide();
            encodings->hide();
        }
    }

    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.fileName = box.selectedFiles().constFirst();
    if (encodings)
        dialog.encodingIndex = encodings->currentIndex();
    return true;
}

} // namespace tarnel
