#pragma once

// What the front ends read of what the session hands out: the catalogue's value types and the
// read-only views of them (states and their colours, the tree, descriptions, option values, icon
// pages, a patch's check and its conflicts), and the typed failures they word. Changes to the catalogue and the firmware go through
// FirmwareSession, never through these.
#include "analysis/change_check.h"
#include "analysis/conflicts.h"
#include "catalogue/catalogue.h"
#include "catalogue/patch_filter.h"
#include "catalogue/patch_lookup.h"
#include "catalogue/patch_tree.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_id.h"
#include "firmware/journal.h"
#include "firmware/journal_file.h"
#include "firmware/journaled_write.h"
#include "history/history.h"
#include "operations/apply.h"
#include "operations/apply_questions.h"
#include "operations/icon_set.h"
#include "operations/marking.h"
#include "operations/patch_options.h"
#include "operations/patch_set.h"
#include "operations/rgb_color.h"
#include "patchdef/patch_rec.h"
#include "patchdef/patch_semantics.h"
#include "patchdef/patch_state.h"
