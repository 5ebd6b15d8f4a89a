/*
 * Turns a python dict into an RLA file byte by byte, so that a test can set fields, tables and
 * records no ordinary writer would produce. writeRLA puts the script and the dict beside the image
 * and runs python on them. The script evaluates the dict with its packing helpers in scope, joins
 * header, offset table, information and records, and applies the cut last.
 */
#include "RLAFiles.h"

#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// run8(4,1) gives the bytes 3, 1, and lit8 of four values gives 252 and the values. Offsets count
// from the file's start: with two rows and no information the first is 748.
const char* const makeRLA = R"(import struct,sys
def lit8(v): return bytes([256-len(v)])+bytes(v)
def run8(n,v): return bytes([n-1,v])
def lit16(v): return lit8([x>>8 for x in v])+lit8([x&255 for x in v])
def f32(v): return struct.pack('<%df'%len(v),*v)
s=eval(open(sys.argv[2]).read())
w=s.get('window',(0,3,0,1)); a=s.get('active',w)
nc,nm,na=s.get('channels',(3,0,0))
h=bytearray(740)
struct.pack_into('>8h',h,0,*w,*a)
struct.pack_into('>6h',h,16,s.get('frame',7),0,nc,nm,na,s.get('revision',-2))
for at,text in ((28,b'2.2'),(44,b'0.64 0.33'),(68,b'0.3 0.6'),(92,b'0.15 0.06'),(116,b'0.3127 0.329'),
                (144,b'shot name'),(272,b'a description'),(464,b'machine'),(496,b'user'),(528,b'date'),
                (548,b'aspect'),(572,b'1.0'),(580,b'rgb'),(614,b'time'),(626,b'filter')):
    h[at:at+len(text)]=text
p=s.get('program',b'program')
h[400:400+len(p)]=p
struct.pack_into('>i',h,140,42)
struct.pack_into('>h',h,612,1)
struct.pack_into('>h',h,658,s.get('bits',8))
rows=s.get('rows',[])
info=s.get('info',b'')
counts=s.get('counts',None)
start=740+4*len(rows)+len(info)
table=b''; data=b''
for i,r in enumerate(rows):
    table+=struct.pack('>i',start+len(data))
    for j,rec in enumerate(r):
        n=counts[i][j] if counts and counts[i] and j<len(counts[i]) else len(rec)
        data+=struct.pack('>h',n)+rec
if 'offsets' in s: table=b''.join(struct.pack('>i',o) for o in s['offsets'])
f=bytes(h)+table+info+data
open(sys.argv[1],'wb').write(f[:s.get('cut',len(f))])
)";

} // namespace

std::string writeRLA(const std::string& folder, const std::string& name, const std::string& spec)
{
    const std::string path = folder + "/" + name, script = folder + "/make-rla.py", specFile = folder + "/rla-spec.txt";
    // The temporary stream closes at the end of the statement, so python finds the complete text.
    std::ofstream(script) << makeRLA;
    std::ofstream(specFile) << spec;
    EXPECT_EQ(ZolTest::run("python3 " + script + " " + path + " " + specFile), 0) << spec;
    return path;
}
