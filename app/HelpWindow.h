#pragma once
#include <QDialog>

namespace trelvo::app {

/// The keys and mouse gestures of the chart, in a window of their own.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    /// The help text as HTML.
    static QString html();
};

} // namespace trelvo::app
