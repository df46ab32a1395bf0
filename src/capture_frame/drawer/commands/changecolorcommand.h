#pragma once

#include <QColor>
#include <QUndoCommand>

class AnnotationCanvas;

// Changes the colour of one tool; undo and redo act on that tool whatever
// tool is current when they run.
class ChangeColorCommand : public QUndoCommand
{
public:
    ChangeColorCommand(AnnotationCanvas *drawer, int tool, const QColor &oldColor,
                       const QColor &newColor);

    int id() const override { return 1; }
    void redo() override;
    void undo() override;

    int tool() const { return m_tool; }

private:
    AnnotationCanvas *m_drawer;
    int m_tool;
    QColor m_oldColor;
    QColor m_newColor;
};
