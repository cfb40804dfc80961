#pragma once

// The catalogue model of a playlist, in one include.
#include "data/models/Category.h"
#include "data/models/EpgProgramme.h"
#include "data/models/JsonReaders.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "data/models/SubtitleSource.h"
