// Marks a text that the core writes and the windows show in the user's
// language: the windows look it up under `context`, the translation tools
// find it by this mark, and here it is the text itself, unchanged.
#pragma once

#define TRIMWELL_UI_TEXT(context, text) text
