#pragma once
// The calendar window: a month grid (Picture2) that takes the keys and the mouse, the month
// and year buttons, OK, Cancel and Help. It reads and changes CalMonth, CalDay and CalYear;
// CalCancelled tells its answer.
#include <QDialog>
#include <QRect>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

namespace mv {

class MhCal;

// The month grid: a heading row of weekday abbreviations and six week rows of seven days.
class MhCalGrid : public QWidget {
public:
    explicit MhCalGrid(MhCal* owner);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    MhCal* m_owner;
    QPoint m_down;
    bool m_pressed = false;
};

class MhCal : public QDialog {
public:
    explicit MhCal(QWidget* parent = nullptr);
    ~MhCal() override;

    MhCalGrid* Picture2 = nullptr;
    QWidget* BlankPicture = nullptr;
    QLabel* Label1 = nullptr;
    // 1 OK, 2 Cancel, 3 Next Month, 4 Prev Month, 5 Next Year, 6 Prev Year, 7 Help,
    // 8..19 January to December (element 0 unused).
    std::array<QPushButton*, 20> cmdCalendar{};

    // Redraws the shown month (caption, grid, selection).
    void DrawMonth();
    // Moves the selection by n days, changing the month when it passes its ends.
    void MoveDays(int n);
    void NextMonth();
    void PrevMonth();
    void NextYear();
    void PrevYear();
    void SetMonth(int month);
    // The day whose cell holds the point (grid coordinates), 0 for none.
    int DayAt(const QPoint& point) const;
    // The cell rectangle of a day of the shown month.
    QRect DayRect(int day) const;
    // Handles a key of the grid (Qt key and modifiers); true when used.
    bool GridKey(int key, Qt::KeyboardModifiers modifiers);
    void OK();
    void Cancel();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Help();
    bool m_answered = false;
};

} // namespace mv
