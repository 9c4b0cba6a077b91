#include "reach_grid.h"

#include <algorithm>
#include <cmath>

namespace velmora::search_detail {
namespace {

std::int64_t FloorDiv64(std::int64_t value) { return value >= 0 ? value / 64 : -((-value + 63) / 64); }

// The 64 bits of a row from bit position `first` on; zero outside the row.
std::uint64_t Bits64(const std::uint64_t* row, std::int64_t words, std::int64_t first) {
  if (first >= words * 64 || first <= -64) return 0;
  const std::int64_t word = FloorDiv64(first);
  const int offset = static_cast<int>(first - word * 64);
  const std::uint64_t low = word >= 0 && word < words ? row[word] : 0;
  if (offset == 0) return low;
  const std::uint64_t high = word + 1 >= 0 && word + 1 < words ? row[word + 1] : 0;
  return (low >> offset) | (high << (64 - offset));
}

// dst[w] |= the 64 source bits from bit position w * 64 + shift, for every
// word of dst; dst and source may be the same words.
void OrBits(std::uint64_t* dst, std::int64_t dstWords, const std::uint64_t* source, std::int64_t sourceWords,
            std::int64_t shift) {
  // When the words read themselves, go in the direction that reads only
  // words not yet written.
  if (source == dst && shift < 0) {
    for (std::int64_t w = dstWords - 1; w >= 0; --w) dst[w] |= Bits64(source, sourceWords, w * 64 + shift);
  } else {
    for (std::int64_t w = 0; w < dstWords; ++w) dst[w] |= Bits64(source, sourceWords, w * 64 + shift);
  }
}

}  // namespace

double Box::GridBytes() const {
  if (Empty()) return 0;
  return (static_cast<double>(Width()) + 63) / 64 * 8 * static_cast<double>(Height());
}

Box Box::Shifted(std::int64_t mass, std::int64_t charge) const {
  return {massLo + mass, massHi + mass, chargeLo + charge, chargeHi + charge};
}

Box Hull(const Box& a, const Box& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.massLo, b.massLo), std::max(a.massHi, b.massHi), std::min(a.chargeLo, b.chargeLo),
          std::max(a.chargeHi, b.chargeHi)};
}

Box Intersection(const Box& a, const Box& b) {
  return {std::max(a.massLo, b.massLo), std::min(a.massHi, b.massHi), std::max(a.chargeLo, b.chargeLo),
          std::min(a.chargeHi, b.chargeHi)};
}

ReachGrid::ReachGrid(const Box& box) : box_(box) {
  if (box.Empty()) {
    box_ = Box{};
    return;
  }
  width_ = box.Width();
  height_ = box.Height();
  stride_ = (width_ + 63) / 64;
  lastMask_ = width_ % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (width_ % 64)) - 1;
  words_.assign(static_cast<std::size_t>(stride_ * height_), 0);
}

void ReachGrid::Set(std::int64_t mass, std::int64_t charge) {
  const std::int64_t x = mass - box_.massLo;
  const std::int64_t y = charge - box_.chargeLo;
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  words_[static_cast<std::size_t>(y * stride_ + (x >> 6))] |= std::uint64_t{1} << (x & 63);
}

void ReachGrid::OrRow(std::int64_t y, const std::uint64_t* source, std::int64_t sourceWords, std::int64_t shift) {
  std::uint64_t* row = Row(y);
  OrBits(row, stride_, source, sourceWords, shift);
  row[stride_ - 1] &= lastMask_;
}

void ReachGrid::OrShiftedFrom(const ReachGrid& source, std::int64_t massOffset, std::int64_t chargeOffset) {
  if (height_ == 0 || source.height_ == 0) return;
  const std::int64_t shift = box_.massLo + massOffset - source.box_.massLo;
  const std::int64_t rowShift = box_.chargeLo + chargeOffset - source.box_.chargeLo;
  for (std::int64_t y = 0; y < height_; ++y) {
    const std::int64_t sourceY = y + rowShift;
    if (sourceY < 0 || sourceY >= source.height_) continue;
    OrRow(y, source.Row(sourceY), source.stride_, shift);
  }
}

void ReachGrid::OrShiftedSelf(std::int64_t massOffset, std::int64_t chargeOffset) {
  if (height_ == 0) return;
  // A row reads the row chargeOffset above it: visit the rows so that the
  // one read has not been written yet.
  if (chargeOffset >= 0) {
    for (std::int64_t y = 0; y < height_; ++y) {
      const std::int64_t sourceY = y + chargeOffset;
      if (sourceY >= height_) break;
      OrRow(y, Row(sourceY), stride_, massOffset);
    }
  } else {
    for (std::int64_t y = height_ - 1; y >= 0; --y) {
      const std::int64_t sourceY = y + chargeOffset;
      if (sourceY < 0) break;
      OrRow(y, Row(sourceY), stride_, massOffset);
    }
  }
}

std::optional<ReachGrid> SweepRow(const ReachGrid& nextGrid, std::int64_t nextMassOffset,
                                  std::int64_t nextChargeOffset, const Box& domain, std::int64_t lo,
                                  std::int64_t countSpan, std::int64_t mass, std::int64_t charge,
                                  double budgetBytes) {
  // X(p) = next(p + lo * v): the lowest count moved into the origin, so that
  // the row's set is the OR of X(p + j * v) for j = 0 .. span - 1.
  const std::int64_t xMass = lo * mass + nextMassOffset;
  const std::int64_t xCharge = lo * charge + nextChargeOffset;
  const Box xBox = nextGrid.box().Shifted(-xMass, -xCharge);
  // Work on the points between the domain and X's support that a sweep from
  // the domain passes; the sweep leaves this convex box only for good, so
  // treating the outside as empty changes no value that the domain needs.
  const Box sweep = Hull(domain, domain.Shifted((countSpan - 1) * mass, (countSpan - 1) * charge));
  const Box work = Intersection(Hull(domain, xBox), sweep);
  if (domain.Empty()) return ReachGrid(domain);
  if (work.GridBytes() + domain.GridBytes() > budgetBytes) return std::nullopt;

  ReachGrid y(work);
  y.OrShiftedFrom(nextGrid, xMass, xCharge);
  // Doubling: after each step y holds the OR over j < k; the last step
  // overlaps two windows of k to cover exactly span counts.
  std::int64_t k = 1;
  while (2 * k <= countSpan) {
    y.OrShiftedSelf(k * mass, k * charge);
    k *= 2;
  }
  if (k < countSpan) y.OrShiftedSelf((countSpan - k) * mass, (countSpan - k) * charge);

  ReachGrid result(domain);
  result.OrShiftedFrom(y, 0, 0);
  return result;
}

ReachLine::ReachLine(std::int64_t lo, std::int64_t hi, int bucketBits) : bucketBits_(bucketBits) {
  if (lo > hi) return;
  lo_ = lo;
  hi_ = hi;
  firstBucket_ = lo >> bucketBits;
  buckets_ = (hi >> bucketBits) - firstBucket_ + 1;
  words_.assign(static_cast<std::size_t>((buckets_ + 63) / 64), 0);
}

void ReachLine::Set(std::int64_t value) {
  if (value < lo_ || value > hi_) return;
  const std::int64_t x = (value >> bucketBits_) - firstBucket_;
  words_[static_cast<std::size_t>(x >> 6)] |= std::uint64_t{1} << (x & 63);
}

bool ReachLine::Full() const {
  if (words_.empty()) return false;
  const std::int64_t whole = buckets_ / 64;
  for (std::int64_t w = 0; w < whole; ++w) {
    if (words_[static_cast<std::size_t>(w)] != ~std::uint64_t{0}) return false;
  }
  const std::int64_t rest = buckets_ % 64;
  return rest == 0 || words_.back() == (std::uint64_t{1} << rest) - 1;
}

bool ReachLine::Empty() const {
  for (std::uint64_t word : words_) {
    if (word != 0) return false;
  }
  return true;
}

void ReachLine::OrShiftedFrom(const ReachLine& source, std::int64_t offset) {
  if (words_.empty() || source.words_.empty()) return;
  // Bucket j holds the values j * B .. j * B + B - 1; moved by offset they
  // meet the source buckets from (j * B + offset) >> bits to
  // (j * B + B - 1 + offset) >> bits: one, or two when the offset is not a
  // whole number of buckets.
  const std::int64_t size = std::int64_t{1} << bucketBits_;
  const std::int64_t near = (offset >> bucketBits_) + firstBucket_ - source.firstBucket_;
  const std::int64_t far = ((offset + size - 1) >> bucketBits_) + firstBucket_ - source.firstBucket_;
  const auto words = static_cast<std::int64_t>(words_.size());
  const auto sourceWords = static_cast<std::int64_t>(source.words_.size());
  OrBits(words_.data(), words, source.words_.data(), sourceWords, near);
  if (far != near) OrBits(words_.data(), words, source.words_.data(), sourceWords, far);
  const std::int64_t rest = buckets_ % 64;
  if (rest != 0) words_.back() &= (std::uint64_t{1} << rest) - 1;
}

void ReachLine::OrShiftedSelf(std::int64_t offset) {
  if (words_.empty()) return;
  const std::int64_t size = std::int64_t{1} << bucketBits_;
  const std::int64_t near = offset >> bucketBits_;
  const std::int64_t far = (offset + size - 1) >> bucketBits_;
  const auto words = static_cast<std::int64_t>(words_.size());
  if (far == near) {
    if (near != 0) OrBits(words_.data(), words, words_.data(), words, near);
  } else {
    // Two source buckets per bucket, both read from before the call: from a
    // copy, whose edges are then read as they were.
    const std::vector<std::uint64_t> before = words_;
    OrBits(words_.data(), words, before.data(), words, near);
    OrBits(words_.data(), words, before.data(), words, far);
  }
  const std::int64_t rest = buckets_ % 64;
  if (rest != 0) words_.back() &= (std::uint64_t{1} << rest) - 1;
}

namespace {

// The bits that building all lines may pass through, a few tenths of a
// second: past it the buckets grow.
constexpr double kSweepBitBudget = 64.0 * (std::int64_t{1} << 26);

// The width of a range, as a double so that no range overflows.
double RangeWidth(const ReachLines::Range& range) {
  return range.lo > range.hi ? 0 : static_cast<double>(range.hi) - static_cast<double>(range.lo) + 1;
}

// The values a sweep of the row works on: those between the domain and the
// next set's range (read at nextLo..nextHi moved by nextOffset) that a sweep
// from the domain passes.
ReachLines::Range SweepWork(std::int64_t nextLo, std::int64_t nextHi, std::int64_t nextOffset,
                            const ReachLines::Range& domain, const LineRow& row) {
  const std::int64_t xOffset = row.lo * row.step + nextOffset;
  const std::int64_t xLo = nextLo - xOffset;
  const std::int64_t xHi = nextHi - xOffset;
  const std::int64_t reach = (row.span - 1) * row.step;
  const std::int64_t sweepLo = std::min(domain.lo, domain.lo + reach);
  const std::int64_t sweepHi = std::max(domain.hi, domain.hi + reach);
  return {std::max(std::min(domain.lo, xLo), sweepLo), std::min(std::max(domain.hi, xHi), sweepHi)};
}

// The shift-ORs of a sweep over a count range: one per doubling and one to
// close the range.
double SweepShifts(std::int64_t span) {
  double shifts = 0;
  for (std::int64_t k = 1; 2 * k <= span; k *= 2) ++shifts;
  return shifts + 1;
}

// As SweepRow, over one coordinate.
std::unique_ptr<ReachLine> SweepLine(const ReachLine& next, std::int64_t nextOffset, const ReachLines::Range& domain,
                                     const LineRow& row, int bucketBits) {
  const std::int64_t xOffset = row.lo * row.step + nextOffset;
  const ReachLines::Range work = SweepWork(next.lo(), next.hi(), nextOffset, domain, row);

  ReachLine y(work.lo, work.hi, bucketBits);
  y.OrShiftedFrom(next, xOffset);
  std::int64_t k = 1;
  while (2 * k <= row.span) {
    y.OrShiftedSelf(k * row.step);
    k *= 2;
  }
  if (k < row.span) y.OrShiftedSelf((row.span - k) * row.step);

  auto result = std::make_unique<ReachLine>(domain.lo, domain.hi, bucketBits);
  result->OrShiftedFrom(y, 0);
  return result;
}

}  // namespace

ReachLines::ReachLines(const std::vector<LineRow>& rows, const std::vector<Range>& domains,
                       const std::vector<std::int64_t>& targets, double budgetBytes) {
  const std::size_t levels = rows.size() + 1;
  views_.assign(levels, View{});
  if (domains.size() != levels || budgetBytes <= 0) return;
  // Every level that adds a line of its own, and the sweep's working copy
  // beside the widest of them; and the values the sweeps pass, each once per
  // shift, which for a wide row between narrow levels are far more than the
  // levels hold.
  double values = RangeWidth(domains[levels - 1]);
  double widest = values;
  double swept = 0;
  std::size_t lines = 1;
  {
    Range next = domains[levels - 1];
    std::int64_t nextOffset = 0;
    for (std::size_t r = rows.size(); r-- > 0;) {
      const LineRow& row = rows[r];
      if (row.step == 0 || row.span <= 1) {
        nextOffset += row.lo * row.step;
        continue;
      }
      const Range work = SweepWork(next.lo, next.hi, nextOffset, domains[r], row);
      values += RangeWidth(domains[r]);
      widest = std::max(widest, RangeWidth(domains[r]) + RangeWidth(work));
      swept += (3 * SweepShifts(row.span) + 2) * RangeWidth(work) + 2 * RangeWidth(domains[r]);
      ++lines;
      next = domains[r];
      nextOffset = 0;
    }
  }
  const double budgetBits = budgetBytes * 8;
  int bits = 0;
  auto needed = [&](int b) {
    const double size = std::ldexp(1.0, b);
    return (values + 2 * widest) / size + 2.0 * 64 * static_cast<double>(lines + 2);
  };
  // The sweeps' bits, and a few words per line whatever its width.
  auto work = [&](int b) { return swept / std::ldexp(1.0, b) + 256.0 * static_cast<double>(lines); };
  while (bits < 62 && (needed(bits) > budgetBits || work(bits) > kSweepBitBudget)) ++bits;
  if (needed(bits) > budgetBits || work(bits) > kSweepBitBudget) return;
  bucketBits_ = bits;

  auto last = std::make_unique<ReachLine>(domains[levels - 1].lo, domains[levels - 1].hi, bits);
  for (std::int64_t target : targets) last->Set(target);
  views_[levels - 1] = View{last.get(), 0};
  lines_.push_back(std::move(last));
  std::vector<bool> own(levels, false);
  own[levels - 1] = true;
  for (std::size_t r = rows.size(); r-- > 0;) {
    const LineRow& row = rows[r];
    const View next = views_[r + 1];
    if (row.step == 0 || row.span <= 1) {
      views_[r] = View{next.line, next.offset + row.lo * row.step};
      continue;
    }
    lines_.push_back(SweepLine(*next.line, next.offset, domains[r], row, bits));
    views_[r] = View{lines_.back().get(), 0};
    own[r] = true;
  }
  // A level whose own set holds every bucket rules nothing out; the levels
  // that share it by an offset still can, at its edges.
  for (std::size_t k = 0; k < levels; ++k) {
    if (own[k] && views_[k].line->Full()) views_[k].line = nullptr;
  }
}

}  // namespace velmora::search_detail
