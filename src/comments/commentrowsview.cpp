#include "commentrowsview.h"

CommentRowsView::CommentRowsView(QWidget *parent)
    : QListView(parent)
{ }
