#pragma once

// Shared by the combo box tests: the box's signals as they came, and a click
// on a row of its open list.

#include "pickers/droplist.h"
#include "tasks/comboboxframe.h"

#include <QListView>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <functional>

namespace ComboFixture {

// Every signal of the box, in the order it came, as "changed 2" / "activated 2".
class Recorder : public QObject
{
public:
    explicit Recorder(ComboBoxFrame *box)
    {
        connect(box, &ComboBoxFrame::currentIndexChanged, this,
                [this](int i) { events.append(QStringLiteral("changed %1").arg(i)); });
        connect(box, &ComboBoxFrame::activated, this,
                [this](int i) { events.append(QStringLiteral("activated %1").arg(i)); });
    }
    QStringList events;
};

// Clicks a row of the open list as a user does.
inline void choose(DropList *drop, int row)
{
    QListView *list = drop->listView();
    QVERIFY(QTest::qWaitForWindowExposed(drop));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QVERIFY(list->viewport()->rect().contains(rect.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Plays steps separated by " | " on a shown box whose list is drop: "set N"
// by the program, "choose N" in the list opened by a click, "clear"; other
// steps go to the box's own handler, with the step's words. Returns what
// the box reported.
template<typename Box>
QStringList play(Box &box, DropList *drop, const QString &steps,
                 const std::function<void(const QStringList &)> &own)
{
    Recorder recorder(&box);
    for (const QString &step : steps.split(QStringLiteral(" | "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        const int row = words.value(1).toInt();
        if (words.at(0) == QLatin1String("set")) {
            box.setCurrentIndex(row);
        } else if (words.at(0) == QLatin1String("choose")) {
            QTest::mouseClick(&box, Qt::LeftButton);
            if (!drop->isVisible())
                return recorder.events << QStringLiteral("the list did not open");
            choose(drop, row);
            if (drop->isVisible())
                return recorder.events << QStringLiteral("the list stayed open");
        } else if (words.at(0) == QLatin1String("clear")) {
            box.clear();
        } else {
            own(words);
        }
    }
    return recorder.events;
}

} // namespace ComboFixture
