/*
 * Factories for the program's common controls. Each creates its widget as a child of `parent`,
 * sets a fixed geometry and, except fieldLabel, an object name, and applies the shared style or
 * settings.
 */
#include "widgets/Controls.h"

#include "widgets/DatePicker.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace controls {

QFrame* toolPanel(QWidget* parent, const QString& name, QRect geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    // The selector names this object, so the frame and gradient do not reach child widgets that
    // are also QFrames, QLabel among them.
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #3A5A96; border-radius: 4px;"
                                        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #DCE6F6,"
                                        " stop:1 #527BC6); }")
                             .arg(name));
    return panel;
}

QLabel* fieldLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, 174, 16);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #0B1B3A; background: transparent;"));
    return label;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QPushButton* boldLabel(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
    QPushButton* label = button(parent, name, caption, geometry);
    // Disabled so it takes no clicks; the style applies only in the disabled state, so enabling it
    // would bring back the normal button look.
    label->setEnabled(false);
    label->setStyleSheet(QStringLiteral("QPushButton:disabled { font-weight: bold; color: #0B1B3A; text-align: left;"
                                        " background: transparent; border: none; }"));
    return label;
}

DatePicker* datePicker(QWidget* parent, const QString& name, QRect geometry, std::function<QDate()> today) {
    auto* picker = new DatePicker(parent);
    picker->setObjectName(name);
    picker->setGeometry(geometry);
    picker->setToday(std::move(today));
    return picker;
}

QDateEdit* yearPicker(QWidget* parent, const QString& name, QRect geometry) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setGeometry(geometry);
    // Only the year is displayed; the underlying date still carries a day and month.
    picker->setDisplayFormat(QStringLiteral("yyyy"));
    picker->setToolTip(QStringLiteral("Skriva in år eller välj i listan"));
    return picker;
}

} // namespace controls
