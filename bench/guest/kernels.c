/* Kernels run both inside the script sandbox (built for i386) and natively, from this one
   source. Written in the common subset of C and C++; no library calls, so the guest object
   links without natives. */

static void Swap(int* a, int* b) {
  int t = *a;
  *a = *b;
  *b = t;
}

void kernel_quicksort(int* values, int count) {
  while (count > 1) {
    int pivot = values[count / 2];
    int i = 0, j = count - 1;
    while (i <= j) {
      while (values[i] < pivot) ++i;
      while (values[j] > pivot) --j;
      if (i <= j) Swap(&values[i++], &values[j--]);
    }
    /* Recurse into the smaller part so the depth stays logarithmic. */
    if (j + 1 < count - i) {
      kernel_quicksort(values, j + 1);
      values += i;
      count -= i;
    } else {
      kernel_quicksort(values + i, count - i);
      count = j + 1;
    }
  }
}

unsigned kernel_crc32(const unsigned char* bytes, unsigned size, unsigned* table) {
  unsigned crc = 0xFFFFFFFFu;
  for (unsigned n = 0; n < 256; ++n) {
    unsigned c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  for (unsigned i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

/* The count of primes below limit; marks needs limit bytes. */
int kernel_sieve(unsigned char* marks, int limit) {
  int count = 0;
  for (int i = 0; i < limit; ++i) marks[i] = 1;
  for (int i = 2; i < limit; ++i) {
    if (!marks[i]) continue;
    ++count;
    for (int j = 2 * i; j < limit; j += i) marks[j] = 0;
  }
  return count;
}

/* CRC-32 bit by bit: eight shift-and-xor rounds per byte, no table. */
unsigned kernel_crc32_bitwise(const unsigned char* bytes, unsigned size) {
  unsigned crc = 0xFFFFFFFFu;
  for (unsigned i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}
