#pragma once

#include "entities/requests/categoryidsputapi.h"

// Deletes categories ("categories/delete").
class CategoriesDeletePutAPI : public CategoryIdsPutAPI
{
    Q_OBJECT

public:
    explicit CategoriesDeletePutAPI(QObject *parent = nullptr);
};
