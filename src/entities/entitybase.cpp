#include "entitybase.h"

EntityBase::EntityBase(QObject *parent)
    : QObject(parent)
{ }
