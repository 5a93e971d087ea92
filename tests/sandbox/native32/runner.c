/* Runs x86-32 snippets on the real processor for the sandbox's differential tests. Built with
   gcc -m32 -no-pie. Reads cases from stdin, one field per line:
     code <hex bytes>
     regs <eax> <ecx> <edx> <ebx> <esp> <ebp> <esi> <edi> <eflags>   (hex)
     mem <address> <hex bytes>          (any number, inside the data or stack arena)
     run
   and answers each with
     regs ... | fault <signal> <eip>
     sum <fnv-1a of the data arena> <fnv-1a of the stack arena>
     mem <address> <hex bytes>          (the input windows, as they ended)
     end
   Both arenas are zeroed before every case; the snippet ends with a jump back to the runner. */
#define _GNU_SOURCE
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <ucontext.h>

#define CODE_BASE 0x30000000u
#define CODE_SIZE 0x10000u
#define DATA_BASE 0x10000000u
#define STACK_BASE 0x20000000u
#define ARENA_SIZE 0x2000u
#define MAX_WINDOWS 16

struct State {
  uint32_t eax, ecx, edx, ebx, esp, ebp, esi, edi, eflags;
};

struct State snippetIn, snippetOut;
uint32_t hostEsp, snippetEntry;
void RunSnippet(void);
void SnippetExit(void);

/* Loads every register from snippetIn, runs, and stores them all into snippetOut; moves
   change no flags, so the flags are those the snippet left. */
__asm__(
    ".text\n"
    ".globl RunSnippet\n"
    "RunSnippet:\n"
    "  pushl %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl %esp, hostEsp\n"
    "  pushl snippetIn+32\n"
    "  popfl\n"
    "  movl snippetIn+0, %eax\n"
    "  movl snippetIn+4, %ecx\n"
    "  movl snippetIn+8, %edx\n"
    "  movl snippetIn+12, %ebx\n"
    "  movl snippetIn+20, %ebp\n"
    "  movl snippetIn+24, %esi\n"
    "  movl snippetIn+28, %edi\n"
    "  movl snippetIn+16, %esp\n"
    "  jmp *snippetEntry\n"
    ".globl SnippetExit\n"
    "SnippetExit:\n"
    "  movl %eax, snippetOut+0\n"
    "  movl %ecx, snippetOut+4\n"
    "  movl %edx, snippetOut+8\n"
    "  movl %ebx, snippetOut+12\n"
    "  movl %esp, snippetOut+16\n"
    "  movl %ebp, snippetOut+20\n"
    "  movl %esi, snippetOut+24\n"
    "  movl %edi, snippetOut+28\n"
    "  movl hostEsp, %esp\n"
    "  pushfl\n"
    "  popl snippetOut+32\n"
    "  cld\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");

static sigjmp_buf faultJump;
static volatile int faultSignal;
static volatile uint32_t faultEip;

static void OnFault(int signal, siginfo_t* info, void* context) {
  (void)info;
  faultSignal = signal;
  faultEip = (uint32_t)((ucontext_t*)context)->uc_mcontext.gregs[REG_EIP];
  siglongjmp(faultJump, 1);
}

static void* MapFixed(uint32_t address, uint32_t size, int protection) {
  void* at = mmap((void*)(uintptr_t)address, size, protection,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (at != (void*)(uintptr_t)address) {
    fprintf(stderr, "cannot map %08x\n", address);
    exit(2);
  }
  return at;
}

static int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Decodes hex text into out (at most capacity bytes); the count, or -1 when malformed. */
static int ParseHex(const char* text, uint8_t* out, uint32_t capacity) {
  uint32_t count = 0;
  while (*text == ' ') ++text;
  while (text[0] && text[0] != '\n') {
    int high = HexValue(text[0]), low = HexValue(text[1]);
    if (high < 0 || low < 0 || count >= capacity) return -1;
    out[count++] = (uint8_t)(high << 4 | low);
    text += 2;
  }
  return (int)count;
}

static int InArena(uint32_t address, uint32_t size) {
  return (address >= DATA_BASE && address + size <= DATA_BASE + ARENA_SIZE) ||
         (address >= STACK_BASE && address + size <= STACK_BASE + ARENA_SIZE);
}

static uint32_t Fnv(const uint8_t* bytes, uint32_t size) {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

int main(void) {
  uint8_t* code = MapFixed(CODE_BASE, CODE_SIZE, PROT_READ | PROT_WRITE | PROT_EXEC);
  uint8_t* data = MapFixed(DATA_BASE, ARENA_SIZE, PROT_READ | PROT_WRITE);
  uint8_t* stack = MapFixed(STACK_BASE, ARENA_SIZE, PROT_READ | PROT_WRITE);

  static uint8_t signalStack[65536];
  stack_t alternate = {.ss_sp = signalStack, .ss_size = sizeof signalStack, .ss_flags = 0};
  sigaltstack(&alternate, NULL);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigaction(SIGSEGV, &action, NULL);
  sigaction(SIGFPE, &action, NULL);
  sigaction(SIGILL, &action, NULL);
  sigaction(SIGBUS, &action, NULL);
  sigaction(SIGTRAP, &action, NULL);

  static char line[1 << 17];
  static uint8_t bytes[1 << 16];
  uint32_t codeSize = 0;
  uint32_t windowAddress[MAX_WINDOWS], windowSize[MAX_WINDOWS];
  int windows = 0;
  memset(data, 0, ARENA_SIZE);
  memset(stack, 0, ARENA_SIZE);

  while (fgets(line, sizeof line, stdin)) {
    if (strncmp(line, "code ", 5) == 0) {
      int count = ParseHex(line + 5, bytes, CODE_SIZE - 8);
      if (count < 0) return 3;
      memcpy(code, bytes, (size_t)count);
      codeSize = (uint32_t)count;
    } else if (strncmp(line, "regs ", 5) == 0) {
      uint32_t* words = &snippetIn.eax;
      const char* at = line + 5;
      for (int i = 0; i < 9; ++i) {
        char* end;
        words[i] = (uint32_t)strtoul(at, &end, 16);
        at = end;
      }
    } else if (strncmp(line, "mem ", 4) == 0) {
      char* end;
      uint32_t address = (uint32_t)strtoul(line + 4, &end, 16);
      int count = ParseHex(end, bytes, sizeof bytes);
      if (count < 0 || !InArena(address, (uint32_t)count) || windows == MAX_WINDOWS) return 3;
      memcpy((void*)(uintptr_t)address, bytes, (size_t)count);
      windowAddress[windows] = address;
      windowSize[windows] = (uint32_t)count;
      ++windows;
    } else if (strncmp(line, "run", 3) == 0) {
      uint8_t* jump = code + codeSize;
      int32_t rel = (int32_t)((uint32_t)(uintptr_t)SnippetExit - (CODE_BASE + codeSize + 5));
      jump[0] = 0xE9;
      memcpy(jump + 1, &rel, 4);
      snippetEntry = CODE_BASE;
      if (sigsetjmp(faultJump, 1) == 0) {
        RunSnippet();
        printf("regs %08x %08x %08x %08x %08x %08x %08x %08x %08x\n", snippetOut.eax,
               snippetOut.ecx, snippetOut.edx, snippetOut.ebx, snippetOut.esp, snippetOut.ebp,
               snippetOut.esi, snippetOut.edi, snippetOut.eflags);
      } else {
        __asm__ volatile("cld");
        printf("fault %d %08x\n", faultSignal, faultEip);
      }
      printf("sum %08x %08x\n", Fnv(data, ARENA_SIZE), Fnv(stack, ARENA_SIZE));
      for (int w = 0; w < windows; ++w) {
        printf("mem %08x ", windowAddress[w]);
        const uint8_t* p = (const uint8_t*)(uintptr_t)windowAddress[w];
        for (uint32_t i = 0; i < windowSize[w]; ++i) printf("%02x", p[i]);
        printf("\n");
      }
      printf("end\n");
      memset(data, 0, ARENA_SIZE);
      memset(stack, 0, ARENA_SIZE);
      windows = 0;
    }
  }
  return 0;
}
