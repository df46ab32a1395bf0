#include "categoriesdeleteputapi.h"

CategoriesDeletePutAPI::CategoriesDeletePutAPI(QObject *parent)
    : CategoryIdsPutAPI(QStringLiteral("categories/delete"), parent)
{ }
