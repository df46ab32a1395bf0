#pragma once

#include "entities/requests/categoryidsputapi.h"

// Turns suggested categories into regular ones ("categories/liven-up").
class CategoriesLivenUpPutAPI : public CategoryIdsPutAPI
{
    Q_OBJECT

public:
    explicit CategoriesLivenUpPutAPI(QObject *parent = nullptr);
};
