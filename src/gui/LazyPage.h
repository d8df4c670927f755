#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tarnel {

// Builds a page's contents the first time the page is shown, so that the start pays only
// for the page the user sees first; `buildNow` builds it earlier, for a host that looks
// the page's widgets up by name. A page built while it is being shown shows its new
// widgets at once, laid out, in the same paint.
class LazyPage final : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `page`, which must not be shown yet.
    LazyPage(QWidget& page, std::function<void(QWidget&)> build);

    // Builds the contents now, unless they are built already.
    void buildNow();
    // Whether the contents exist.
    bool isBuilt() const { return built_; }

Q_SIGNALS:
    // The contents were just built.
    void built(QWidget& page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& page_;
    std::function<void(QWidget&)> build_;
    bool built_ = false;
};

} // namespace tarnel
