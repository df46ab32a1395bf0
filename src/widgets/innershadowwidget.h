#pragma once

#include <QWidget>

class QFrame;

// A container with a soft shadow along its left and top edges, cast into it
// by two line frames that lie just outside those edges.
class InnerShadowWidget : public QWidget
{
    Q_OBJECT

public:
    explicit InnerShadowWidget(QWidget *parent = nullptr);

    // Makes the two shadow frames for the current size; called once, after
    // the owner's layout is built.
    void createShadows();

    QFrame *leftShadowFrame() const { return m_leftShadowFrame; }
    QFrame *topShadowFrame() const { return m_topShadowFrame; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QFrame *m_leftShadowFrame = nullptr;
    QFrame *m_topShadowFrame = nullptr;
};
