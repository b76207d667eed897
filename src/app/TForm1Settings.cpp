// The break day and the current budget month of the main window.
#include "app/Program.h"
#include "app/TForm1.h"

#include <QDateEdit>
#include <QDir>
#include <QSpinBox>

void TForm1::readBreakDay() {
    const QString path = QDir(m_program.databaseDirectory).filePath(QStringLiteral("data.ini"));
    store::Settings file(path);
    const store::FileKind kind = file.kind();
    if (kind == store::FileKind::Missing)
        return;
    m_program.settings.emplace(path);
    m_program.breakDay = m_program.settings->readBreakDay();
    if (kind != store::FileKind::Regular) {
        // Neither read nor written through: the default break day, and no write-back that would fail at every
        // start. Said at the day's first start; a change of the control later says it cannot be written.
        if (m_program.firstStartToday)
            m_program.dialogs().warning(
                store::notRegularMessage(QStringLiteral("Inställningsfilen"), path, kind) +
                QStringLiteral(" Brytningsdagen %1 används tills den är en vanlig fil.").arg(m_program.breakDay));
        m_showingUnusedBreakDay = true;
        DBAdvSpinEdit1->setValue(m_program.breakDay);
        m_showingUnusedBreakDay = false;
        return;
    }
    store::tightenMode(path, 0600);
    // The control clamps to 1..31; its change writes that value back.
    DBAdvSpinEdit1->setValue(m_program.breakDay);
}

void TForm1::startdatum() {
    m_program.budgetMonth = store::budgetMonthOf(m_program.clock().now().date(), m_program.breakDay);
}

void TForm1::InDatePicker1Change() {
    m_program.budgetMonth = store::budgetMonthOf(InDatePicker1->date(), m_program.breakDay);
}

void TForm1::UtDatePicker1Change() {
    m_program.budgetMonth = store::budgetMonthOf(UtDatePicker1->date(), m_program.breakDay);
}

void TForm1::DBAdvSpinEdit1Change() {
    if (m_program.databaseDirectory.isEmpty() || m_showingUnusedBreakDay)
        return;
    bool ok = false;
    int day = DBAdvSpinEdit1->text().trimmed().toInt(&ok);
    if (!ok)
        day = DBAdvSpinEdit1->minimum();
    // Without a file at start-up the first change creates it.
    const store::Settings file = m_program.settings.value_or(
        store::Settings(QDir(m_program.databaseDirectory).filePath(QStringLiteral("data.ini"))));
    file.writeBreakDay(day);
}
