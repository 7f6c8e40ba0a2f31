# A second, independent model of the sound randomiser, used to make and check
# random_golden.txt: every float operation is rounded to binary32 by hand and
# the float maths functions come from the C library, so the results must match
# the C++ code bit for bit.
#
#   python3 random_golden.py fixture OUT SEED...   writes a fixture file
#   python3 random_golden.py range OUT FIRST END   a long table for a run with
#       BRONTALUNE_RANDOM_TABLE=OUT brontalune_tests --gtest_filter=*External*
import struct, ctypes, math
libm = ctypes.CDLL('libm.so.6')
for nm in ['sinf','exp2f','log10f','sqrtf']:
    getattr(libm,nm).restype=ctypes.c_float; getattr(libm,nm).argtypes=[ctypes.c_float]
libm.powf.restype=ctypes.c_float; libm.powf.argtypes=[ctypes.c_float,ctypes.c_float]
def f(x): return struct.unpack('<f', struct.pack('<f', x))[0]
def add(a,b): return f(a+b)
def sub(a,b): return f(a-b)
def mul(a,b): return f(a*b)
def div(a,b): return f(a/b)
def sinf(x): return libm.sinf(x)

M=(1<<64)-1
class Rng:
    def __init__(s,seed):
        z=(seed+0x9E3779B97F4A7C15)&M
        z=((z^(z>>30))*0xBF58476D1CE4E5B9)&M
        z=((z^(z>>27))*0x94D049BB133111EB)&M
        z^=z>>31
        s.st=z or 1
        s.n=0
    def next(s):
        x=s.st; x^=x>>12; x^=(x<<25)&M; x^=x>>27; s.st=x; s.n+=1
        return (x*0x2545F4914F6CDD1D)&M
    def unit(s): return f((s.next()>>40)*f(5.9604645e-8))
    def below(s,n): return s.next()%n
    def pick(s,table):
        tot=f(-0.0)
        for _,w in table: tot=add(tot,f(w))
        r=mul(s.unit(),tot)
        for it,w in table:
            w=f(w)
            if w>r: return it
            r=sub(r,w)
        for it,w in reversed(table):
            if f(w)>0: return it
        return table[-1][0]

# ---- parameter table rows: (min,max,whole,default)
G=[ # name,min,max,kind('c','s','t'),default
("Amp Attack",0.001,10,'c',0.01),("Amp Decay",0.001,20,'c',0.6),("Amp Sustain",0,1,'c',0.8),("Amp Release",0.001,20,'c',0.4),
("Amp Shape",0,1,'s',0),("Velocity",0,1,'c',0.5),("Velocity Curve",0,1,'s',0),("Mod Env Attack",0.001,10,'c',0.3),
("Mod Env Decay",0.001,20,'c',1.5),("Mod Env Sustain",0,1,'c',0.2),("Mod Env Release",0.001,20,'c',0.5),("Mod Env Shape",0,1,'s',0),
("Mod Env Pitch",-24,24,'c',0),("LFO 1 Shape",0,5,'s',0),("LFO 1 Rate",0.01,40,'c',5),("LFO 1 Sync",0,1,'t',0),
("LFO 1 Division",0,17,'s',6),("LFO 1 Delay",0,4,'c',0),("LFO 1 Fade",0,4,'c',0),("LFO 1 Free",0,1,'t',0),
("LFO 1 Pitch",0,100,'c',0),("Wheel Vibrato",0,100,'c',0),("LFO 2 Shape",0,5,'s',1),("LFO 2 Rate",0.01,40,'c',0.15),
("LFO 2 Sync",0,1,'t',0),("LFO 2 Division",0,17,'s',6),("Width",0,7,'s',0),("Mode",0,1,'s',0),("Legato",0,1,'t',0),
("Stack Detune",0,50,'c',12),("Stack Phase",0,1,'c',1),("Stack Pan",0,1,'c',0),("Drift",0,50,'c',0),("HP Cutoff",20,18000,'c',20),
("Dyn On",0,1,'t',0),("Dyn Threshold",-60,0,'c',-12),("Dyn Ratio",1,20,'c',4),("Dyn Attack",0.1,200,'c',10),("Dyn Release",5,1000,'c',100),
("Dyn Makeup",0,24,'c',0),("Dyn Drive",0,36,'c',0),("Dyn Mix",0,1,'c',1),("Phaser On",0,1,'t',0),("Phaser Rate",0.05,8,'c',0.4),
("Phaser Depth",0,1,'c',0.6),("Phaser Feedback",-0.9,0.9,'c',0.3),("Phaser Mix",0,1,'c',0.5),("Phaser Spread",0,1,'c',1),
("Delay On",0,1,'t',0),("Delay Time",1,4000,'c',375),("Delay Sync",0,1,'t',1),("Delay Division",0,17,'s',10),
("Delay Feedback",0,0.95,'c',0.45),("Delay Mix",0,1,'c',0.25),("Delay Ping-Pong",0,1,'t',0),("Delay Colour",-1,1,'c',0),
("Reverb On",0,1,'t',1),("Reverb Size",0,1,'c',0.55),("Reverb Decay",0.1,20,'c',2.4),("Reverb Damp",0,1,'c',0.5),
("Reverb Mix",0,1,'c',0.2),("Volume",-60,6,'c',-20),("Limiter",0,1,'t',0),("Seed",0,16777215,'c',1)]
assert len(G)==64
OSC=[("Level",0,1,'c',(1,0.35)),("Walk Rate",0.01,10,'c',(0.7,0.5)),("Morph",0,1,'c',(0.35,0.8)),("Morph Env",-1,1,'c',(0,-0.6)),
("Morph LFO 1",-1,1,'c',(0,0)),("Morph LFO 2",-1,1,'c',(0.25,0)),("Morph Spread",0,1,'c',(0,0)),("Octave",0,6,'s',(3,4)),
("Semi",0,24,'s',(12,12)),("Fine",-50,50,'c',(0,4)),("Pan",-1,1,'c',(0,0)),("Points",0,6,'s',(3,1)),("Closed",0,1,'t',(1,1))]
CD={ (0,0):([1,1,1,0.2,1,1,1],[-1,-0.35,0.25,1,0.1428572,0.42857146,0.71428573,-1],[2,2,2,4,1,1,1],0.15,0.04),
     (0,1):([1]*7,[-1,0.3,1,0.3,0.1428572,0.42857146,0.71428573,-1],[4,4,4,4,1,1,1],0.15,0.04),
     (1,0):([1]*7,[0.7,-0.7,-0.4285714,-0.14285713,0.1428572,0.42857146,0.71428573,0.7],[4,4,1,1,1,1,1],0.1,0.03),
     (1,1):([1]*7,[-0.8,0.8,-0.4285714,-0.14285713,0.1428572,0.42857146,0.71428573,-0.8],[2,2,1,1,1,1,1],0.1,0.03)}
NAMES=[];ROWS=[];DEF=[]
for n,lo,hi,k,d in G: NAMES.append(n);ROWS.append((f(lo),f(hi),k!='c'));DEF.append(f(d))
for o in range(2):
    for n,lo,hi,k,d in OSC: NAMES.append(f"Osc {o+1} {n}");ROWS.append((f(lo),f(hi),k!='c'));DEF.append(f(d[o]))
    for sd in range(2):
        S='AB'[sd]; w,y,sh,sw,yw=CD[(o,sd)]
        pn=['Start']+[f'Point {i}' for i in range(1,7)]+['End']
        for i in range(7): NAMES.append(f"Osc {o+1} {S} Seg {i+1} Weight");ROWS.append((0.0,1.0,False));DEF.append(f(w[i]))
        for i in range(8): NAMES.append(f"Osc {o+1} {S} {pn[i]} Y");ROWS.append((-1.0,1.0,False));DEF.append(f(y[i]))
        for i in range(7): NAMES.append(f"Osc {o+1} {S} Seg {i+1} Shape");ROWS.append((0.0,4.0,True));DEF.append(f(sh[i]))
        for i in range(7): NAMES.append(f"Osc {o+1} {S} Seg {i+1} Walk");ROWS.append((0.0,1.0,False));DEF.append(f(sw))
        for i in range(8): NAMES.append(f"Osc {o+1} {S} {pn[i]} Y Walk");ROWS.append((0.0,0.5,False));DEF.append(f(yw))
assert len(NAMES)==238
IDX={n:i for i,n in enumerate(NAMES)}
assert IDX["Osc 2 Level"]==151 and IDX["Osc 1 A Seg 1 Shape"]==92 and IDX["Osc 1 A End Y Walk"]==113
def rnd(x):
    s=f(math.copysign(0.49999997,x)); return float(math.trunc(add(x,s)))
def clamp(i,v):
    lo,hi,whole=ROWS[i]
    if v<lo: v=lo
    elif v>hi: v=hi
    return rnd(v) if whole else v

# ---- draws
class S:
    def __init__(s,vals,rng): s.v=list(vals); s.r=rng
    def __setitem__(s,name,val): i=IDX[name]; s.v[i]=clamp(i,f(val))
    def __getitem__(s,name): return s.v[IDX[name]]
    def u(s): return s.r.unit()
    def L(s,lo,hi): return Lk(s.u(),lo,hi)
    def J(s,p): return J(s.r,p)
    def G(s,p,lo,hi): return Gf(s.r,p,lo,hi)
    def X(s,p,lo,hi): return Xf(s.r,p,lo,hi)
def Lk(k,lo,hi): lo=f(lo);hi=f(hi); return add(lo,mul(sub(hi,lo),k))
def J(r,p):
    x=add(f(p),Lk(r.unit(),-0.12,0.12)); return min(max(x,0.0),1.0)
def Gf(r,p,lo,hi): lo=f(lo);hi=f(hi); return add(lo,mul(sub(hi,lo),J(r,p)))
def Xf(r,p,lo,hi):
    lo=f(lo);hi=f(hi); rr=div(hi,lo); j=J(r,p)
    if rr==4.0: pw=libm.exp2f(mul(2.0,j))
    elif rr==8.0: pw=libm.exp2f(mul(3.0,j))
    else: pw=libm.powf(rr,j)
    return mul(lo,pw)

# ---- curves
STEP,LIN,SINE,COS,SMOOTH=0,1,2,3,4
WAVE,ZIG,RAMP,PULSE,STEPS=range(5)
def default_curve():
    return {'w':[1.0]*7,'y':[f(f(k*2.0)/7.0-1.0) for k in range(8)],'s':[LIN]*7}
def draw(r,kind,n):
    c=default_curve(); Y=c['y']; W=c['w']; SH=c['s']
    L=lambda lo,hi: Lk(r.unit(),lo,hi)
    if kind==WAVE:
        p=r.unit(); h=L(-0.3,0.3); e=L(0,0.4); N=n+1
        for i in range(N+1):
            rr=r.unit()
            a=mul(add(div(float(i),float(N)),p),f(6.2831855))
            val=add(add(sinf(a),mul(h,sinf(mul(2.0,a)))), sub(mul(mul(2.0,e),rr),e))
            Y[min(i,7)]=val
        Y[7]=Y[0]
        for k in range(n+1): W[k]=L(0.6,1)
        for k in range(n+1):
            a=Y[k]; b=Y[7] if k==n else Y[k+1]
            if mul(a,b)<0 and min(abs(a),abs(b))>0.5: SH[k]=SMOOTH
            else: SH[k]=COS if abs(b)<abs(a) else SINE
    elif kind==ZIG:
        up=r.unit()<0.5
        for i in range(n+1):
            y=L(0.2,1); Y[i]=y if up else -y
            flip=r.unit()<0.75
            W[i]=L(0.25,1)
            up=up!=flip
            SH[i]=r.pick([(LIN,0.7),(SINE,0.15),(COS,0.15)])
        Y[7]=Y[0]
        if r.unit()<0.4:
            k=r.below(n+1); W[k]=L(0.03,0.12)
    elif kind==RAMP:
        sign=1.0 if r.unit()<0.7 else -1.0
        cc=L(-0.25,0.25); m=float(max(n,1))
        pi=f(math.pi)
        for i in range(n+1):
            j=0.0 if i==0 else L(-0.12,0.12)
            Y[i]=mul(add(add(mul(sinf(div(mul(pi,float(i)),m)),cc), sub(div(mul(2.0,float(i)),m),1.0)),j),sign)
        s_=r.pick([(LIN,0.6),(SINE,0.2),(COS,0.2)])
        Y[7]=Y[0]
        if n>=1:
            for k in range(n): W[k]=L(0.7,1); SH[k]=s_
            Y[n]=sign; W[n]=mul(L(0.04,0.15),float(n)); SH[n]=COS if r.unit()>=0.6 else LIN
        else:
            Y[0]=-sign; Y[7]=sign; SH[0]=s_
    elif kind==PULSE:
        high=L(0.6,1); low=-L(0.6,1)
        for i in range(n+1):
            Y[i]=high if i%2==0 else low
            W[i]=L(0.2,1)
            SH[i]=LIN if r.unit()>=0.85 else STEP
        Y[7]=high
    elif kind==STEPS:
        for i in range(n+1):
            Y[i]=L(-1,1); W[i]=L(0.3,1); SH[i]=LIN if r.unit()>=0.8 else STEP
        Y[7]=Y[0]
    if n==0 and Y[0]==Y[7]:
        Y[0]=1.0 if Y[0]>0 else -1.0; Y[7]=-Y[0]
    normalise(c,n); return c
def normalise(c,n):
    Y=c['y']; used=Y[0:n+1]+[Y[7]]
    lo=min(used); hi=max(used)
    if sub(hi,lo)>f(0.001):
        scale=div(2.0,sub(hi,lo)); centre=f((lo+hi)*0.5)
    else: scale=1.0; centre=0.0
    fit=lambda y: min(max(mul(sub(y,centre),scale),-1.0),1.0)
    for i in range(n+1): Y[i]=fit(Y[i])
    Y[7]=fit(Y[7])
    for i in range(n+1,7): Y[i]=0.0
    for k in range(n+1,7): c['w'][k]=1.0; c['s'][k]=LIN
def relative(r,given,kind,n,b):
    nw=draw(r,kind,n); keep=sub(1.0,b)
    for i in range(8): nw['y'][i]=add(mul(nw['y'][i],keep),mul(given['y'][i],b))
    normalise(nw,n); return nw
pnames=['Start']+[f'Point {i}' for i in range(1,7)]+['End']
def put_curve(s,o,side,c):
    pre=f"Osc {o+1} {'AB'[side]} "
    for k in range(7):
        s[pre+f"Seg {k+1} Weight"]=c['w'][k]; s[pre+f"Seg {k+1} Shape"]=float(c['s'][k])
    for i in range(8): s[pre+pnames[i]+" Y"]=c['y'][i]
def read_curve(v,o,side):
    pre=f"Osc {o+1} {'AB'[side]} "
    c=default_curve()
    for k in range(7):
        c['w'][k]=v[IDX[pre+f"Seg {k+1} Weight"]]
        sh=v[IDX[pre+f"Seg {k+1} Shape"]]
        sh=0 if sh<=0 else int(sh); c['s'][k]=min(sh,4)
    for i in range(8): c['y'][i]=v[IDX[pre+pnames[i]+" Y"]]
    if v[IDX[f"Osc {o+1} Closed"]]>=0.5: c['y'][7]=c['y'][0]
    p=v[IDX[f"Osc {o+1} Points"]]; p=0 if p<=0 else int(p)
    return c,min(p,6)
def curves(s,o,n,ta,tb,blend):
    ka=s.r.pick(ta); kb=s.r.pick(tb)
    A=draw(s.r,ka,n); B=relative(s.r,A,kb,n,blend)
    s[f"Osc {o+1} Points"]=float(n); s[f"Osc {o+1} Closed"]=1.0 if n!=0 else 0.0
    put_curve(s,o,0,A); put_curve(s,o,1,B)

# ---- writer ops
def amp(s,a,d,su,r): s["Amp Attack"]=a; s["Amp Decay"]=d; s["Amp Sustain"]=su; s["Amp Release"]=r
def solo(s,p): s["Mode"]=1; s["Legato"]=1 if s.u()<f(p) else 0
def morph(s,o,m,e,l1,l2):
    P=f"Osc {o+1} "; s[P+"Morph"]=m; s[P+"Morph Env"]=e; s[P+"Morph LFO 1"]=l1; s[P+"Morph LFO 2"]=l2
def pitch(s,octv,semi,fine): s["Osc 2 Octave"]=float(octv+3); s["Osc 2 Semi"]=float(semi+12); s["Osc 2 Fine"]=fine
def stack(s,nm,det,pan):
    s["Width"]=float(max(nm,1)-1)
    if nm>1: s["Stack Detune"]=det; s["Stack Pan"]=pan
def walks(s,o,yd,sd,rate):
    for side in 'AB':
        for k in range(7): s[f"Osc {o+1} {side} Seg {k+1} Walk"]=mul(sd,s.L(0.7,1.3))
        for i in range(8): s[f"Osc {o+1} {side} {pnames[i]} Y Walk"]=mul(yd,s.L(0.7,1.3))
    s[f"Osc {o+1} Walk Rate"]=rate
OFF,SUB,DOUBLE,OCTAVE,FIFTH,TWOOCT=range(6)
def second(s,kind,level,wp,rate):
    if kind==OFF: s["Osc 2 Level"]=0; return
    if kind==SUB:
        pitch(s,-1,0,0.0); n=3 if s.u()>=0.5 else 1; curves(s,1,n,[(WAVE,1.0)],[(WAVE,1.0)],f(0.8))
    elif kind==DOUBLE:
        a=s.u(); b=s.u(); fv=add(3.0,mul(6.0,a)); fine=fv if b<0.5 else -fv
        pitch(s,0,0,fine); s["Osc 2 Points"]=s["Osc 1 Points"]; s["Osc 2 Closed"]=s["Osc 1 Closed"]
        put_curve(s,1,0,read_curve(s.v,0,0)[0]); put_curve(s,1,1,read_curve(s.v,0,1)[0])
        p=s.L(0.15,0.5); s["Osc 1 Pan"]=-p; s["Osc 2 Pan"]=p
    elif kind==OCTAVE:
        fine=s.L(-4,4); pitch(s,1,0,fine); n=1+s.r.below(3)
        curves(s,1,n,[(WAVE,0.7),(ZIG,0.3)],[(ZIG,0.35),(RAMP,0.35),(PULSE,0.2),(STEPS,0.1)],f(0.4))
    elif kind==FIFTH:
        octv=1 if s.u()<0.5 else 0; fine=s.L(-3,3); pitch(s,octv,7,fine); n=1+s.r.below(3)
        curves(s,1,n,[(WAVE,0.7),(ZIG,0.3)],[(WAVE,0.7),(ZIG,0.3)],f(0.5))
    elif kind==TWOOCT:
        fine=s.L(-3,3); pitch(s,2,0,fine); n=3 if s.u()>=0.5 else 1
        curves(s,1,n,[(WAVE,1.0)],[(ZIG,1.0)],f(0.5))
    s["Osc 2 Level"]=level; t=s.J(wp); fm=s.L(0.7,1.4)
    walks(s,1,mul(f(0.08),t),mul(f(0.16),t),mul(f(rate),fm))
def strike(s,amt,dec,sus):
    s["Mod Env Attack"]=0.001; s["Mod Env Decay"]=dec; s["Mod Env Sustain"]=sus; s["Mod Env Release"]=dec
    s["Osc 1 Morph"]=0; s["Osc 1 Morph Env"]=amt
def vibrato(s,p,wh,de,fa):
    s["LFO 1 Shape"]=0; s["LFO 1 Rate"]=s.L(4.5,6.5); s["LFO 1 Pitch"]=p; s["Wheel Vibrato"]=wh
    s["LFO 1 Delay"]=de; s["LFO 1 Fade"]=fa; s["LFO 1 Free"]=1 if s.u()<0.5 else 0
def slow_lfo2(s,lo,hi):
    s["LFO 2 Shape"]=float(s.r.pick([(0,0.4),(1,0.5),(5,0.1)])); p=s.u(); s["LFO 2 Rate"]=s.X(p,lo,hi)
DIVS=["1/1","1/1.","1/1T","1/2","1/2.","1/2T","1/4","1/4.","1/4T","1/8","1/8.","1/8T","1/16","1/16.","1/16T","1/32","1/32.","1/32T"]
def division(l): return float(DIVS.index(l)) if l in DIVS else 6.0

SOFT=[(WAVE,0.7),(ZIG,0.3)]; MIXED=[(WAVE,0.3),(ZIG,0.3),(RAMP,0.25),(PULSE,0.15)]
BRIGHT=[(ZIG,0.35),(RAMP,0.35),(PULSE,0.2),(STEPS,0.1)]; RHYTHMIC=[(ZIG,0.3),(STEPS,0.3),(PULSE,0.2),(RAMP,0.2)]
GRAINY=[(ZIG,0.4),(STEPS,0.35),(WAVE,0.25)]; ANY=[(WAVE,0.2),(ZIG,0.2),(RAMP,0.2),(PULSE,0.2),(STEPS,0.2)]
STACK_A=[(1,0.6),(2,0.3),(3,0.1)]; STACK_B=[(1,0.5),(2,0.35),(3,0.15)]; STACK_C=[(1,0.5),(2,0.3),(3,0.15),(4,0.05)]

def bass(s,k1,k2,k3):
    if s.u()<0.7: solo(s,0.5)
    n=1+s.r.below(4); blend=s.L(0,0.4)
    curves(s,0,n,SOFT if mul(f(0.6),k1)<0.5 else MIXED,BRIGHT,blend)
    a=s.G(k1,0.4,0.95); b=s.X(sub(1.0,k2),0.08,0.6); c=s.L(0,0.3); strike(s,a,b,c)
    dec=s.X(sub(1.0,k2),0.3,1.5); sus=s.L(0.5,0.9); rel=s.L(0.05,0.25); att=s.L(0.001,0.008); amp(s,att,dec,sus,rel)
    s["Velocity"]=s.L(0.4,0.8)
    rate=s.L(0.3,1.5); t=s.J(k3); walks(s,0,mul(f(0.05),t),mul(f(0.1),t),rate)
    kind=s.r.pick([(OFF,0.45),(SUB,0.4),(DOUBLE,0.15)])
    level=s.L(0.6,0.9) if kind==DOUBLE else s.L(0.3,0.6)
    second(s,kind,level,k3,0.7)
    m=s.r.pick(STACK_A); d=s.L(3,10); p=s.L(0,0.4); stack(s,m,d,p)
    vibrato(s,0,s.L(10,30),0,0)
def keys(s,k1,k2,k3):
    n=1+s.r.below(4); blend=s.L(0,0.5); curves(s,0,n,SOFT,BRIGHT,blend)
    a=s.G(k1,0.4,0.9); b=s.X(sub(1.0,k2),0.15,1.2); c=s.L(0,0.2); strike(s,a,b,c); s["Mod Env Shape"]=1
    dec=s.X(sub(1.0,k2),0.8,4); sus=s.L(0,0.4); rel=s.L(0.3,1.2); att=s.L(0.001,0.005); amp(s,att,dec,sus,rel); s["Amp Shape"]=1
    s["Velocity"]=s.L(0.6,0.9)
    rate=s.L(0.3,1); t=s.J(k3); walks(s,0,mul(f(0.04),t),mul(f(0.08),t),rate)
    kind=s.r.pick([(OFF,0.35),(TWOOCT,0.3),(OCTAVE,0.2),(DOUBLE,0.15)])
    level=s.L(0.6,0.9) if kind==DOUBLE else (s.L(0.08,0.2) if kind==TWOOCT else s.L(0.15,0.35))
    second(s,kind,level,k3,0.5)
    if kind in (OCTAVE,TWOOCT): s["Osc 2 Morph"]=0; s["Osc 2 Morph Env"]=s.L(0.5,1)
    m=s.r.pick(STACK_A); d=s.L(3,10); p=s.L(0.3,0.7); stack(s,m,d,p)
    vibrato(s,0,s.L(10,30),0,0)
def pluck(s,k1,k2,k3):
    n=1+s.r.below(4); blend=s.L(0,0.4); curves(s,0,n,SOFT if k1<0.5 else MIXED,BRIGHT,blend)
    a=s.G(k1,0.6,1); b=s.X(sub(1.0,k2),0.04,0.3); strike(s,a,b,0); s["Mod Env Shape"]=1
    dec=s.X(sub(1.0,k2),0.15,0.8); rel=s.L(0.1,0.4); amp(s,0.001,dec,0,rel); s["Amp Shape"]=1
    s["Velocity"]=s.L(0.5,0.9)
    rate=s.L(0.5,2); t=s.J(k3); walks(s,0,mul(f(0.05),t),mul(f(0.1),t),rate)
    if s.u()<0.2: s["Mod Env Pitch"]=s.L(1,5)
    kind=s.r.pick([(OFF,0.5),(OCTAVE,0.3),(FIFTH,0.2)]); second(s,kind,s.L(0.2,0.4),k3,0.7)
    m=s.r.pick(STACK_B); d=s.L(4,12); p=s.L(0.3,0.9); stack(s,m,d,p)
    vibrato(s,0,s.L(10,30),0,0)
def lead(s,k1,k2,k3):
    if s.u()<0.7: solo(s,0.6)
    n=1+s.r.below(4); blend=s.L(0,0.5); curves(s,0,n,SOFT if Lk(k1,0.3,1)<0.5 else MIXED,BRIGHT,blend)
    c=s.u()
    if c<0.5:
        a=s.G(k1,0.3,0.8); b=s.X(sub(1.0,k2),0.1,1); cc=s.L(0.2,0.6); strike(s,a,b,cc)
    else:
        mo=s.L(0.2,0.6); morph(s,0,mo,0,0,s.G(k3,0.1,0.4)); slow_lfo2(s,0.08,0.8)
    att=s.X(sub(1.0,k2),0.003,0.06); sus=s.L(0.7,1); rel=s.L(0.1,0.5); amp(s,att,1,sus,rel)
    s["Velocity"]=s.L(0.2,0.6)
    rate=s.L(0.3,1.5); t=s.J(k3); walks(s,0,mul(f(0.06),t),mul(f(0.12),t),rate)
    a=s.L(4,15); b=s.L(20,50); c=s.L(0.2,0.6); d=s.L(0.3,1); vibrato(s,a,b,c,d)
    kind=s.r.pick([(OFF,0.3),(DOUBLE,0.3),(OCTAVE,0.2),(FIFTH,0.2)])
    level=s.L(0.6,0.9) if kind==DOUBLE else s.L(0.2,0.45)
    second(s,kind,level,k3,0.7)
    m=s.r.pick(STACK_C); d=s.L(4,14); p=s.L(0.2,0.7); stack(s,m,d,p)
def pad(s,k1,k2,k3):
    n=2+s.r.below(4); blend=s.L(0.2,0.6); curves(s,0,n,SOFT,SOFT if k1<0.5 else MIXED,blend)
    mo=s.L(0.25,0.75); morph(s,0,mo,0,0,s.G(k3,0.15,0.5))
    slow_lfo2(s,0.02,0.3)
    att=s.X(sub(1.0,k2),0.3,3); sus=s.L(0.7,1); rel=s.X(sub(1.0,k2),1.2,6); amp(s,att,2,sus,rel)
    s["Velocity"]=s.L(0,0.4)
    rate=s.L(0.05,0.6); t=s.J(k3); y=Lk(t,0.02,0.15); walks(s,0,y,mul(2.0,y),rate)
    s["Drift"]=s.G(k3,0,8)
    kind=s.r.pick([(OFF,0.25),(DOUBLE,0.25),(OCTAVE,0.2),(FIFTH,0.2),(SUB,0.1)])
    level=s.L(0.6,0.9) if kind==DOUBLE else s.L(0.2,0.45)
    second(s,kind,level,k3,0.3)
    if kind not in (OFF,DOUBLE):
        mo=s.L(0.3,0.7); morph(s,1,mo,0,0,-s.G(k3,0.1,0.4))
    m=2+s.r.below(5); d=s.L(4,15); p=s.L(0.4,1); stack(s,m,d,p)
    if s.u()<0.5: s["Osc 1 Morph Spread"]=s.L(0.1,0.35)
    vibrato(s,0,s.L(10,30),0,0)
def ensemble(s,k1,k2,k3):
    n=1+s.r.below(4); blend=s.L(0.2,0.6); curves(s,0,n,SOFT if k1<0.5 else MIXED,BRIGHT,blend)
    mo=s.L(0.2,0.6); morph(s,0,mo,0,s.G(k3,0.04,0.15),0)
    if s.u()<0.5:
        s["Mod Env Attack"]=s.L(0.2,0.8); s["Mod Env Decay"]=s.L(0.5,2); s["Mod Env Sustain"]=s.L(0.3,0.7)
        s["Mod Env Release"]=s.L(0.5,1.5); s["Osc 1 Morph Env"]=s.G(k1,0.15,0.4)
    att=s.X(sub(1.0,k2),0.08,0.8); sus=s.L(0.8,1); rel=s.L(0.4,2); amp(s,att,1,sus,rel)
    s["Velocity"]=s.L(0.2,0.6)
    rate=s.L(0.2,1); t=s.J(k3); walks(s,0,mul(f(0.06),t),mul(f(0.12),t),rate)
    a=s.L(4,12); b=s.L(15,40); c=s.L(0.1,0.5); d=s.L(0.3,1.2); vibrato(s,a,b,c,d); s["LFO 1 Free"]=1
    kind=s.r.pick([(OFF,0.4),(OCTAVE,0.35),(SUB,0.25)]); second(s,kind,s.L(0.2,0.4),k3,0.5)
    m=4+s.r.below(3); d=s.L(8,22); p=s.L(0.5,1); stack(s,m,d,p)
    if s.u()<0.6: s["Osc 1 Morph Spread"]=s.L(0.1,0.3)
def texture(s,k1,k2,k3):
    n=4+s.r.below(3); blend=s.L(0,0.4); curves(s,0,n,SOFT if k1<0.4 else GRAINY,BRIGHT,blend)
    mo=s.L(0.3,0.7); morph(s,0,mo,0,0,s.G(k3,0.2,0.5))
    slow_lfo2(s,0.01,0.1)
    att=s.X(sub(1.0,k2),0.2,3); rel=s.X(sub(1.0,k2),2,8); amp(s,att,2,1,rel)
    s["Velocity"]=0.2
    y=s.G(k3,0.1,0.3); p=s.u(); rate=s.X(p,0.03,0.4); walks(s,0,y,mul(f(2.5),y),rate)
    s["Drift"]=s.G(k3,2,12)
    kind=s.r.pick([(FIFTH,0.4),(OCTAVE,0.3),(SUB,0.3)]); second(s,kind,s.L(0.25,0.5),k3,rate)
    y2=s.G(k3,0.05,0.2); fm=s.L(0.6,1.5); walks(s,1,y2,mul(2.0,y2),mul(rate,fm))
    mo=s.L(0.3,0.7); morph(s,1,mo,0,0,-s.G(k3,0.2,0.5))
    m=1+s.r.below(4); d=s.L(3,10); p=s.L(0.5,1); stack(s,m,d,p)
    vibrato(s,0,s.L(10,30),0,0)
def rhythm(s,k1,k2,k3):
    n=2+s.r.below(4); blend=s.L(0,0.3); curves(s,0,n,SOFT if k1<0.5 else MIXED,RHYTHMIC,blend)
    s["LFO 2 Shape"]=float(s.r.pick([(4,0.3),(5,0.35),(3,0.2),(2,0.15)])); s["LFO 2 Sync"]=1
    s["LFO 2 Division"]=division(s.r.pick([("1/16",0.35),("1/8",0.3),("1/8T",0.1),("1/8.",0.1),("1/4",0.15)]))
    morph(s,0,0.5,0,0,s.G(k3,0.3,0.5))
    att=s.X(sub(1.0,k2),0.002,0.03); sus=s.L(0.6,1); rel=s.L(0.1,0.8); amp(s,att,1,sus,rel)
    s["Velocity"]=s.L(0.3,0.7)
    rate=s.L(0.3,1); t=s.J(k3); walks(s,0,mul(f(0.04),t),mul(f(0.08),t),rate)
    kind=s.r.pick([(OFF,0.5),(SUB,0.3),(OCTAVE,0.2)]); second(s,kind,s.L(0.25,0.45),k3,0.5)
    m=s.r.pick(STACK_B); d=s.L(4,12); p=s.L(0.3,0.9); stack(s,m,d,p)
    vibrato(s,0,s.L(10,30),0,0)
def fx(s,k1,k2,k3):
    n=s.r.below(7); blend=s.L(0,0.5); curves(s,0,n,ANY,ANY,blend)
    if s.u()<0.25: s["Osc 1 Closed"]=0
    s["LFO 1 Shape"]=float(s.r.pick([(0,0.3),(1,0.2),(4,0.2),(5,0.3)])); p=s.u(); s["LFO 1 Rate"]=s.X(p,0.3,20); s["LFO 1 Free"]=1
    s["LFO 2 Shape"]=float(s.r.pick([(0,0.2),(1,0.2),(2,0.15),(3,0.15),(5,0.3)])); p=s.u(); s["LFO 2 Rate"]=s.X(p,0.05,8)
    a=s.u(); b=s.L(-1,1); c=s.G(k3,0,0.6); d=s.G(k3,0,0.6); morph(s,0,a,b,c,d)
    s["Mod Env Attack"]=s.L(0.001,2); s["Mod Env Decay"]=s.L(0.05,4); s["Mod Env Sustain"]=s.u()
    if s.u()<0.5: s["Mod Env Pitch"]=s.L(-24,24)
    if s.u()<0.3: s["LFO 1 Pitch"]=s.L(20,100)
    att=s.X(sub(1.0,k2),0.001,2); sus=s.L(0.3,1); rel=s.L(0.2,4); amp(s,att,1,sus,rel)
    y=s.G(k3,0.05,0.5); p=s.u(); rate=s.X(p,0.1,10); walks(s,0,y,mul(2.0,y),rate)
    s["Drift"]=s.L(0,50)
    if s.u()<0.6:
        m=s.r.below(7); b2=s.L(0,0.5); curves(s,1,m,ANY,ANY,b2)
        octv=s.r.below(5)-2; semi=s.r.below(25)-12; pitch(s,octv,semi,s.L(-50,50))
        s["Osc 2 Level"]=s.L(0.2,0.8); y2=s.G(k3,0,0.4); fm=s.L(0.5,2); walks(s,1,y2,mul(2.0,y2),mul(rate,fm))
        a=s.u(); b=s.L(-1,1); c=s.L(-0.6,0.6); d=s.L(-0.6,0.6); morph(s,1,a,b,c,d)
    if s.u()<0.5: solo(s,0.5)
    m=1+s.r.below(6); d=s.L(0,50); p=s.u(); stack(s,m,d,p)
    if m>1: s["Osc 1 Morph Spread"]=s.L(0,0.5)
RECIPES=[bass,keys,pluck,lead,pad,ensemble,texture,rhythm,fx]
FL=[("Bass",0,lambda k:mul(f(0.6),k),(0.4,0.6,0.2)),("Keys",-1.5,lambda k:Lk(k,0.3,1),(0.7,0.3,0.2)),
    ("Pluck",3,lambda k:Lk(k,0.3,1),(0.3,0.7,0.15)),("Lead",0,lambda k:Lk(k,0.25,1),(0.35,0.6,0.15)),
    ("Pad",-8,lambda k:Lk(k,0.4,1),(0.8,0.2,0.3)),("Ensemble",-7,lambda k:Lk(k,0.5,1),(0.85,0.15,0.2)),
    ("Texture",-4,lambda k:Lk(k,0.6,1),(0.8,0.3,0.3)),("Rhythm",0,lambda k:Lk(k,0.3,1),(0.3,0.8,0.2)),
    ("FX",-1,lambda k:k,(0.4,0.4,0.3))]

def apply_fx(s,e,x):
    if e=='R':
        s["Reverb On"]=1; s["Reverb Size"]=s.G(x,0.4,0.9); s["Reverb Decay"]=s.X(x,1.5,7)
        s["Reverb Damp"]=s.L(0.3,0.7); s["Reverb Mix"]=s.G(x,0.12,0.4)
    elif e=='D':
        s["Delay On"]=1; uu=s.u()
        if uu<0.8:
            s["Delay Sync"]=1; v=s.u()
            lab="1/4" if v<0.2 else "1/4." if v<0.35 else "1/8" if v<0.55 else "1/8." if v<0.8 else "1/8T" if v<0.9 else "1/16"
            s["Delay Division"]=division(lab)
        else:
            s["Delay Sync"]=0; s["Delay Time"]=s.L(180,600)
        s["Delay Feedback"]=s.G(x,0.2,0.5); s["Delay Mix"]=s.G(x,0.1,0.3)
        s["Delay Ping-Pong"]=1 if s.u()<0.4 else 0; s["Delay Colour"]=s.L(-0.5,0.3)
    else:
        s["Phaser On"]=1; s["Phaser Rate"]=s.L(0.08,0.8); s["Phaser Depth"]=s.L(0.4,0.8)
        s["Phaser Feedback"]=s.L(-0.5,0.6); s["Phaser Mix"]=s.L(0.3,0.5)
def effects(s,x,w):
    if x<0.25: return
    tbl=[['R',w[0]],['D',w[1]],['P',w[2]]]
    for rnd_ in range(2 if x>=0.7 else 1):
        if not any(f(ww)>0 for _,ww in tbl): return
        e=s.r.pick([(a,b) for a,b in tbl]); apply_fx(s,e,x)
        for t in tbl:
            if t[0]==e: t[1]=0.0

def safe(v,is_fx):
    def st(name,val): i=IDX[name]; v[i]=clamp(i,f(val))
    g=lambda n: v[IDX[n]]
    st("Limiter",1); st("Dyn On",0)
    st("Osc 1 Level",max(g("Osc 1 Level"),0.5)); st("HP Cutoff",min(g("HP Cutoff"),150.0)); st("Reverb Mix",min(g("Reverb Mix"),0.5))
    if is_fx: st("Delay Feedback",min(g("Delay Feedback"),f(0.8)))
    else:
        st("Delay Feedback",min(g("Delay Feedback"),f(0.6))); st("Mod Env Pitch",min(max(g("Mod Env Pitch"),-12.0),12.0))
        st("LFO 1 Pitch",min(g("LFO 1 Pitch"),25.0)); st("Drift",min(g("Drift"),12.0))
    if g("Mode")<0.5: st("Width",min(g("Width"),5.0))
    if g("Amp Sustain")<f(0.05): st("Amp Decay",max(g("Amp Decay"),f(0.12)))
    for o in range(2):
        if o==1 and g("Osc 2 Level")==0: break
        for side in 'AB':
            P=f"Osc {o+1} "
            n=g(P+"Points"); n=0 if n<=0 else int(n)
            if n==0: v[IDX[P+"Closed"]]=0.0
            n=min(n,6)
            lst=[IDX[P+side+" "+pnames[i]+" Y"] for i in range(n+1)]
            if g(P+"Closed")<0.5: lst.append(IDX[P+side+" End Y"])
            vals=[v[i] for i in lst]; lo=min(vals); hi=max(vals); span=sub(hi,lo)
            if span>=1.5: continue
            centre=f((lo+hi)*0.5); scale=div(2.0,span) if span>f(0.001) else 0.0
            for j,i in enumerate(lst):
                if scale==0.0: v[i]=1.0 if j%2==0 else -1.0
                else: v[i]=min(max(mul(sub(v[i],centre),scale),-1.0),1.0)

# compiled curve
PI=f(math.pi); H=f(PI/2.0)
K1=[0.0,1.0,H,0.0,0.0]; K2=[0.0,0.0,f(3.0-PI),f(3.0-H),3.0]; K3=[0.0,0.0,f(H-2.0),f(H-2.0),-2.0]
def compute(a,b,points,inc,morph):
    s_=min(points,6)+1
    m=min(max(morph,0.0),1.0)
    mo=lambda qa,qb: add(mul(qa,sub(1.0,m)),mul(qb,m))
    w=[max(mo(a['w'][k],b['w'][k]),0.0) for k in range(s_)]
    W=0.0
    for x in w: W=add(W,x)
    if W>0:
        inv=div(1.0,W); w=[mul(x,inv) for x in w]
    else: w=[div(1.0,float(s_))]*s_
    g=max(f(inc*2.0**-32),f(0.0001))
    coef=[];means=[]
    for k in range(s_):
        y0=mo(a['y'][k],b['y'][k]); y1=mo(a['y'][7],b['y'][7]) if k==s_-1 else mo(a['y'][k+1],b['y'][k+1]); d=sub(y1,y0)
        k1=mo(K1[a['s'][k]],K1[b['s'][k]]); k2=mo(K2[a['s'][k]],K2[b['s'][k]]); k3=mo(K3[a['s'][k]],K3[b['s'][k]])
        mk=add(y0,mul(d,add(add(div(k1,2.0),div(k2,3.0)),div(k3,4.0))))
        if w[k]>=g: coef.append((y0,mul(d,k1),mul(d,k2),mul(d,k3)))
        else: coef.append((mk,0.0,0.0,0.0))
        means.append(mk)
    starts=[0]; P=0.0
    for k in range(s_-1):
        P=add(P,w[k]); v=P*4294967296.0; v=min(max(v,0.0),4294967295.0); starts.append(int(v))
    mean=0.0
    for k in range(s_): mean=add(mean,mul(w[k],means[k]))
    return {'c':coef,'st':starts,'n':s_,'mean':mean}
def ev(l,phase):
    s_=l['n']; i=s_-1; e=2**32
    if s_>=2:
        for k in range(1,s_):
            if phase<l['st'][k]: i=k-1; e=l['st'][k]; break
    den=e-l['st'][i]
    if den==0: den=1
    x=f((phase-l['st'][i])/den)
    c0,c1,c2,c3=l['c'][i]
    return add(mul(add(mul(add(mul(c3,x),c2),x),c1),x),c0)
def curve_rms(A,B,n,m):
    l=compute(A,B,n,1048576,m); s_=0.0
    for i in range(512):
        d=sub(ev(l,i*8388608),l['mean']); s_=add(s_,mul(d,d))
    return libm.sqrtf(div(s_,512.0))
def sound_rms(v):
    tot=0.0
    for o in range(2):
        lev=v[IDX[f"Osc {o+1} Level"]]
        if lev==0: continue
        A,n=read_curve(v,o,0); B,_=read_curve(v,o,1)
        r=0.0
        for m in (0.0,0.25,0.5,0.75,1.0): r=add(r,curve_rms(A,B,n,m))
        r=div(r,5.0); x=mul(lev,r); tot=add(tot,mul(x,x))
    return libm.sqrtf(tot)
def level(v,fl):
    rms=sound_rms(v)
    db=sub(f(FL[fl][1]),mul(20.0,libm.log10f(mul(2.0,max(rms,f(0.001))))))
    v[IDX["Volume"]]=min(max(db,-30.0),6.0)
def build(fl,r,base):
    s=S(base,r)
    s["Seed"]=float(r.next()&0xFFFFFF)
    for o in range(2):
        P=f"Osc {o+1} "
        for nm,val in [("Level",0),("Morph",0),("Morph Env",0),("Morph LFO 1",0),("Morph LFO 2",0),("Morph Spread",0),("Octave",3),("Semi",12),("Fine",0),("Pan",0),("Closed",1)]:
            s[P+nm]=val
    s["Osc 1 Level"]=1
    for nm,val in [("Amp Shape",0),("Mod Env Shape",0),("Mod Env Pitch",0),("Velocity Curve",0),("LFO 1 Shape",0),("LFO 1 Rate",5.5),("LFO 1 Sync",0),("LFO 1 Delay",0),("LFO 1 Fade",0),("LFO 1 Free",0),("LFO 1 Pitch",0),("Wheel Vibrato",0),("LFO 2 Shape",1),("LFO 2 Rate",0.15),("LFO 2 Sync",0),("Width",0),("Mode",0),("Legato",0),("Stack Detune",8),("Stack Phase",1),("Stack Pan",0),("Drift",0),("HP Cutoff",20),("Dyn On",0),("Phaser On",0),("Delay On",0),("Reverb On",0)]:
        s[nm]=val
    k1=s.u();k2=s.u();k3=s.u();k4=s.u()
    RECIPES[fl](s,k1,k2,k3)
    effects(s,FL[fl][2](k4),FL[fl][3])
    safe(s.v,fl==8)
    level(s.v,fl)
    return s.v,(k1,k2,k3,k4)
import os, re
_names=open(os.path.join(os.path.dirname(os.path.abspath(__file__)),'..','..','..','libs','quillframe','names.cpp')).read()
def _list(tag):
    body=_names[_names.index(tag):]; body=body[:body.index('};')]
    return re.findall(r'"([^"]+)"',body)
ADJ=_list('ADJECTIVES ='); NOUNS=_list('NOUNS =')
assert len(ADJ)==824 and len(NOUNS)==193
def random_sound(seed):
    r=Rng(seed); fl=r.next()%9
    v,k=build(fl,r,DEF)
    name=ADJ[r.below(824)]+" "+NOUNS[r.below(193)]
    return fl,v,name,k
def hx(x): return '%08x'%struct.unpack('<I',struct.pack('<f',x))[0]
def write(path,seeds):
    with open(path,'w') as out:
        out.write('base '+' '.join(hx(x) for x in DEF)+'\n')
        for sd in seeds:
            fl,v,name,k=random_sound(sd)
            out.write(f'{sd} {fl} {name}\n'+' '.join(hx(x) for x in v)+'\n')
if __name__=='__main__':
    import sys
    mode,path=sys.argv[1],sys.argv[2]
    args=[int(x) for x in sys.argv[3:]]
    write(path,args if mode=='fixture' else range(args[0],args[1]))
