#pragma once

#include <QFrame>
#include <QString>

class CommentEditorGraphics;
class ViewerTextEdit;

// The preview of a picture or video embedded in the editor's text: the
// picture over a caption editor, framed, highlighted while hovered (yellow)
// and while the caption is edited (blue).
class InteractiveViewer : public QFrame
{
    Q_OBJECT

public:
    explicit InteractiveViewer(QWidget *parent = nullptr);

    CommentEditorGraphics *graphics() const { return m_graphics; }
    ViewerTextEdit *captionEditor() const { return m_caption; }
    QString text() const;
    // An empty text keeps the pending one.
    void setText(const QString &text);
    bool isHovered() const { return hovered; }
    bool isEditing() const { return editing; }

signals:
    void textChanged(const QString &text);
    void lostFocus();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CommentEditorGraphics *m_graphics;
    bool hovered = false;
    bool editing = false;
    ViewerTextEdit *m_caption;
};
