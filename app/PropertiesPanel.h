#pragma once
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QFormLayout;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace trelvo {
class TrelvoWidget;
}

namespace trelvo::app {

/// Edits the control's properties (ranges, angles, distances, colours,
/// border, background picture) and follows their changes, including those
/// that the keys and the mouse make, through the widget's NOTIFY signals.
class PropertiesPanel : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesPanel(TrelvoWidget& widget, QWidget* parent = nullptr);

    /// The spin box of a numeric property ("Xmin", "angle1", "distanceO", ...), or null.
    QDoubleSpinBox* numberField(const QString& property) const;

    /// Gives every read-write property of the control that nothing in
    /// `window` edits yet (no child is named after it) a plain editor of its
    /// type, in a group of its own.
    void addOtherProperties(const QObject& window);

    /// Runs `set`, the change of a range typed here, as an edit named `label`.
    using RangeEditing = std::function<void(const QString& label, const std::function<void()>& set)>;
    /// The ranges belong to the figure: the window makes each change an undo step.
    void setRangeEditing(RangeEditing editing) { m_rangeEditing = std::move(editing); }

signals:
    /// A property set failed; the window shows it.
    void failed(const QString& what, const QString& message);
    /// A property was set from the panel.
    void edited();

private slots:
    void refreshOthers();

private:
    struct NumberSpec;
    void addNumber(QFormLayout* form, const NumberSpec& spec);
    void refreshColours();
    void refreshBorder();
    void refreshPicture();
    void chooseColour(bool background);
    void choosePicture();
    void setPicture(const QString& file);
    template <typename F>
    void apply(const QString& what, F&& set);
    /// Sets a property through the meta-object, as a script bridge does.
    void writeProperty(const char* name, const QVariant& value);

    TrelvoWidget& m_widget;
    RangeEditing m_rangeEditing;
    std::vector<std::pair<QString, QDoubleSpinBox*>> m_numbers;
    QPushButton* m_lineColour = nullptr;
    QPushButton* m_backColour = nullptr;
    QCheckBox* m_border = nullptr;
    QLineEdit* m_picture = nullptr;
    /// The plain editors, and how each shows its property's value.
    std::vector<std::function<void()>> m_refreshOthers;
};

} // namespace trelvo::app
