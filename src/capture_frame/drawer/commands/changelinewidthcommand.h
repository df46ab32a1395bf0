#pragma once

#include <QUndoCommand>

class AnnotationCanvas;

// Changes the line width (for text: the size) of one tool. A run of changes
// of the same tool is one undo step back to the value before the first.
class ChangeLineWidthCommand : public QUndoCommand
{
public:
    ChangeLineWidthCommand(AnnotationCanvas *drawer, int tool, int oldValue, int newValue);

    int id() const override { return 4; }
    bool mergeWith(const QUndoCommand *other) override;
    void redo() override;
    void undo() override;

    int tool() const { return m_tool; }

private:
    AnnotationCanvas *m_drawer;
    int m_tool;
    int m_oldValue;
    int m_newValue;
};
