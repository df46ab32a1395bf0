#pragma once

#include "entitycollection.h"

// A collection whose row 0 is a synthetic "All" entry (id -1) after every
// clear through the virtual slot; it is never stored in the cached form.
class EntityCollectionWithAll : public EntityCollection
{
    Q_OBJECT

public:
    explicit EntityCollectionWithAll(Factory factory, QObject *parent = nullptr);

    void appendAllEntry();

public slots:
    void clear() override;
};
