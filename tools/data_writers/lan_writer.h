// The language-file builder of the data writers, under the names the translation tests use.
#pragma once

#include "data_writers/language_file_writer.h"

namespace testing_support {

using data_writers::LanEntry;
using data_writers::LanFileParts;
using data_writers::LanguageFile;
using data_writers::LanguageFileEntryEnds;

}  // namespace testing_support
