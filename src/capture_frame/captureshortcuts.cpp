#include "capture_frame/captureshortcuts.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

CaptureShortcuts::CaptureShortcuts(QWidget *window)
    : QObject(window)
    , m_copy(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), window))
    , m_cut(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_X), window))
    , m_save(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), window))
    , m_undo(new QShortcut(QKeySequence::Undo, window))
    , m_redo(new QShortcut(QKeySequence::Redo, window))
{
    connect(m_copy, &QShortcut::activated, this, &CaptureShortcuts::copyRequested);
    connect(m_cut, &QShortcut::activated, this, &CaptureShortcuts::copyRequested);
    connect(m_save, &QShortcut::activated, this, &CaptureShortcuts::saveRequested);
    connect(m_undo, &QShortcut::activated, this, &CaptureShortcuts::undoRequested);
    connect(m_redo, &QShortcut::activated, this, &CaptureShortcuts::redoRequested);
    setEnabled(false);
}

void CaptureShortcuts::setEnabled(bool enabled)
{
    m_enabled = enabled;
    for (QShortcut *shortcut : {m_copy, m_cut, m_save, m_undo, m_redo})
        shortcut->setEnabled(enabled);
}

void CaptureShortcuts::setTextEditing(bool editing)
{
    if (!m_enabled)
        return;
    m_copy->setEnabled(!editing);
    m_cut->setEnabled(!editing);
}
