#pragma once

// Properties that every reader of user input must keep for any input bytes.
// Each check runs the reader on the input and gives a description of what
// went wrong, or nothing when the input was handled soundly (a value within
// its kind, or a clean failure). Crashes, hangs and undefined behaviour are
// caught by the sanitizers around the checks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora::fuzz {

using Fault = std::optional<std::string>;

// conversions: the first byte picks how the rest becomes a text (even: UTF-8,
// odd: raw UTF-16 code units); the text goes through every text-to-number rule
// under the C locale and a comma locale, and the numbers back through the
// number-to-text rules.
Fault CheckConversions(const std::uint8_t* data, std::size_t size);

// species_table_loader: "<mode byte><maximum-M text>|<parent-ion text>|<file>";
// an odd mode byte is the negative mode.
Fault CheckSpeciesTableLoader(const std::uint8_t* data, std::size_t size);

// paste_text_reader: "<locale byte><minimal relative intensity>|<isotope
// percentage>|<text>", an odd locale byte for the comma locale; the texts are
// UTF-8, or for the spectrum raw UTF-16 when the locale byte has bit 1 set,
// and a spectrum text without the signature gets it put in front.
Fault CheckPasteTextReader(const std::uint8_t* data, std::size_t size);

// composition_search: "<charge text>|<type limit text>|<observed text>|<option
// bytes>|<table bytes>": the texts are UTF-8; the table is the molecule and up
// to 39 rows with values anywhere in the 16-bit range but few counts (the
// trailing rows are dropped while the box of counts is large); the option bytes pick the memory for the search's tables and
// may add the mass sums of chosen compositions to the observed text; the
// byte after them picks the memory for the projections and text or UTF-8
// output lines. The search must give exactly the lines of a plain
// enumeration.
Fault CheckCompositionSearch(const std::uint8_t* data, std::size_t size);

// formula_decomposition: "<element ranges>|<lowest mass>|<window width>", UTF-8;
// ranges that read must read back from their written form, and every formula
// the decomposition finds lies in the window and its ranges; over a box of at
// most 200,000 count vectors it finds exactly what a plain enumeration finds.
Fault CheckFormulaDecomposition(const std::uint8_t* data, std::size_t size);

// mgf_reader, msp_reader, massbank_reader, peak_list_reader: the bytes are
// the file. The readers keep the properties of spectrum_file_checks.h.
Fault CheckMgfReader(const std::uint8_t* data, std::size_t size);
Fault CheckMspReader(const std::uint8_t* data, std::size_t size);
Fault CheckMassbankReader(const std::uint8_t* data, std::size_t size);
Fault CheckPeakListReader(const std::uint8_t* data, std::size_t size);
// mgf_parallel_reader: "<byte><file>": the byte picks two to four workers and
// parts of 1 to 64 bytes; the reading by parts makes the very calls to the
// handler, in the same order, and ends the same way as the plain reading.
Fault CheckMgfParallelReader(const std::uint8_t* data, std::size_t size);
// run_reader: the bytes are a file of any format read as a whole, as
// "velmora-cli spectra -" reads it: mzML and mzXML (plain or gzipped) go
// through Velmora's pass over the XML and reach the field library's run
// readers for the spectra only they read. The same properties hold.
Fault CheckRunReader(const std::uint8_t* data, std::size_t size);

// masses_file: "<encoding byte><file text>", an odd byte for raw UTF-16:
// every piece of the observed text it gives is one of the file's texts
// between blanks, tabs and line ends, in order.
Fault CheckMassesFile(const std::uint8_t* data, std::size_t size);

// ion_list: "<limits byte><list file>": bit 0 of the byte picks the negative
// mode, the next bits the charge and multimer limits (1 to 4). Every ion of a
// list that reads has a canonical notation that reads back as the same ion
// and is written the same again, a prior in (0, 1], the mode's sign and the
// limits; a list that does not read names the file.
Fault CheckIonList(const std::uint8_t* data, std::size_t size);

// compound_library: the bytes are the library file (a table, or MSP or
// MassBank records). Its compounds are sorted by mass, named, of positive
// mass (their formula's where they have one) and found at their own mass and
// formula; a library that does not read names the file.
Fault CheckCompoundLibrary(const std::uint8_t* data, std::size_t size);

// loss_list: the bytes are a list of neutral losses (UTF-8). Every loss of a
// list that reads has a positive mass and no negative count, a name that
// reads back as its formula, and is listed once; a list that does not read
// names the file.
Fault CheckLossList(const std::uint8_t* data, std::size_t size);

// trace_builder: "<tolerance byte><gap and points byte><polarity byte>" then
// scans of "<peak count byte><time step byte>" and three bytes a peak (twelve
// bits of m/z from 100 in 0.4 mDa steps, twelve of intensity; the top codes
// NaN, negative, zero or infinite), in any m/z order. The run keeps exactly
// the measured centroids in m/z order; every centroid is in at most one
// trace, in its own scan, gaps no wider than the bridged scans; every
// elution peak's apex lies within its start and end, its numbers finite and
// not negative; the isotopes joined account for every elution peak once.
Fault CheckTraceBuilder(const std::uint8_t* data, std::size_t size);

}  // namespace velmora::fuzz
