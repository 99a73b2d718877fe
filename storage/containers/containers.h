#pragma once
// The whole container family in one include.
#include "storage/containers/array2.h"
#include "storage/containers/list.h"
#include "storage/containers/parray.h"
#include "storage/containers/rparray.h"
#include "storage/containers/sarray.h"
