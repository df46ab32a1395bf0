#pragma once

#include <QDate>
#include <QFrame>
#include <QLocale>
#include <QVector>
#include <QWidget>

class ClickableLabel;
class QGridLayout;

// The day page of the due-date picker: a month grid, Monday first, under a
// row of day names. Days before today are disabled, today is blue. Cells
// are made where a day of a shown month has fallen and never removed, only
// blanked and disabled.
class Calendar : public QWidget
{
    Q_OBJECT

public:
    // today is injectable for tests; the grid starts on its month.
    explicit Calendar(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());

    // The shown month (only its year and month matter); change it, then
    // refresh().
    QDate &date() { return m_date; }
    QLocale locale() const { return m_locale; }
    QDate today() const { return m_today; }
    // Re-labels the grid for the shown month.
    void refresh();
    // The day cell at a grid place (row 1 to 6, column 0 to 6); null where
    // none was made yet.
    ClickableLabel *cellAt(int row, int column) const;

signals:
    void clicked(const QDate &date);

private:
    ClickableLabel *makeCell(int row, int column);
    // The today index of the shown month: days below it are past.
    int todayIndex() const;
    void colour(ClickableLabel *cell, int day, int todayIndex) const;

    QGridLayout *m_grid;
    QLocale m_locale {QStringLiteral("en_US")};
    QDate m_today;
    QDate m_date;
    QVector<ClickableLabel *> m_cells; // 6 rows x 7 columns, row-major
};

// The month page: the twelve months in four rows of three.
class MonthWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MonthWidget(QWidget *parent = nullptr);

signals:
    // 1 to 12.
    void clicked(int month);
};

// The due-date pop-up: "<", a title and ">" above the day page or the month
// page. A click on an enabled day is reported; the owner decides what
// follows (the pop-up stays open).
class CalendarWidget : public QFrame
{
    Q_OBJECT

public:
    explicit CalendarWidget(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());

    Calendar *calendar() const { return m_calendar; }
    MonthWidget *monthWidget() const { return m_months; }
    ClickableLabel *previousButton() const { return m_previous; }
    ClickableLabel *nextButton() const { return m_next; }
    ClickableLabel *title() const { return m_title; }

signals:
    void clicked(const QDate &date);

private:
    QString monthTitle() const;
    QString yearTitle() const;
    void step(int direction);
    void toggle();
    void chooseMonth(int month);

    Calendar *m_calendar;
    MonthWidget *m_months;
    ClickableLabel *m_previous;
    ClickableLabel *m_title;
    ClickableLabel *m_next;
};
