# The culture names the platform knows (those EnumSystemLocalesEx lists, and
# the three pseudo-locales) with the language id of each; "-" for a culture
# the platform knows by name only (it has no language id of its own).
set(_KEL_RESMGR_CULTURE_LANGIDS
  aa=- aa-DJ=- aa-ER=- aa-ET=- af=0x0036 af-NA=- af-ZA=0x0436 agq=- agq-CM=- ak=- ak-GH=- am=0x005e am-ET=0x045e
  ar=0x0001 ar-001=- ar-AE=0x3801 ar-BH=0x3c01 ar-DJ=- ar-DZ=0x1401 ar-EG=0x0c01 ar-EH=- ar-ER=- ar-IL=- ar-IQ=0x0801
  ar-JO=0x2c01 ar-KM=- ar-KW=0x3401 ar-LB=0x3001 ar-LY=0x1001 ar-MA=0x1801 ar-MR=- ar-OM=0x2001 ar-PS=- ar-QA=0x4001
  ar-SA=0x0401 ar-SD=- ar-SO=- ar-SS=- ar-SY=0x2801 ar-TD=- ar-TN=0x1c01 ar-YE=0x2401 arn=0x007a arn-CL=0x047a
  as=0x004d as-IN=0x044d asa=- asa-TZ=- ast=- ast-ES=- az=0x002c az-Cyrl=0x742c az-Cyrl-AZ=0x082c az-Latn=0x782c
  az-Latn-AZ=0x042c ba=0x006d ba-RU=0x046d bas=- bas-CM=- be=0x0023 be-BY=0x0423 bem=- bem-ZM=- bez=- bez-TZ=-
  bg=0x0002 bg-BG=0x0402 bin=0x0066 bin-NG=0x0466 bm=- bm-Latn=- bm-Latn-ML=- bn=0x0045 bn-BD=0x0845 bn-IN=0x0445
  bo=0x0051 bo-CN=0x0451 bo-IN=- br=0x007e br-FR=0x047e brx=- brx-IN=- bs=0x781a bs-Cyrl=0x641a bs-Cyrl-BA=0x201a
  bs-Latn=0x681a bs-Latn-BA=0x141a byn=- byn-ER=- ca=0x0003 ca-AD=- ca-ES=0x0403 ca-ES-valencia=0x0803 ca-FR=-
  ca-IT=- ccp=- ccp-Cakm=- ccp-Cakm-BD=- ccp-Cakm-IN=- ce=- ce-RU=- ceb=- ceb-Latn=- ceb-Latn-PH=- cgg=- cgg-UG=-
  chr=0x005c chr-Cher=0x7c5c chr-Cher-US=0x045c co=0x0083 co-FR=0x0483 cs=0x0005 cs-CZ=0x0405 cu=- cu-RU=- cy=0x0052
  cy-GB=0x0452 da=0x0006 da-DK=0x0406 da-GL=- dav=- dav-KE=- de=0x0007 de-AT=0x0c07 de-BE=- de-CH=0x0807 de-DE=0x0407
  de-IT=- de-LI=0x1407 de-LU=0x1007 dje=- dje-NE=- doi=- doi-Deva=- doi-Deva-IN=- dsb=0x7c2e dsb-DE=0x082e dua=-
  dua-CM=- dv=0x0065 dv-MV=0x0465 dyo=- dyo-SN=- dz=- dz-BT=0x0c51 ebu=- ebu-KE=- ee=- ee-GH=- ee-TG=- el=0x0008
  el-CY=- el-GR=0x0408 en=0x0009 en-001=- en-029=0x2409 en-150=- en-AE=0x4c09 en-AG=- en-AI=- en-AS=- en-AT=-
  en-AU=0x0c09 en-BB=- en-BE=- en-BI=- en-BM=- en-BS=- en-BW=- en-BZ=0x2809 en-CA=0x1009 en-CC=- en-CH=- en-CK=-
  en-CM=- en-CX=- en-CY=- en-DE=- en-DG=- en-DK=- en-DM=- en-ER=- en-FI=- en-FJ=- en-FK=- en-FM=- en-GB=0x0809
  en-GD=- en-GG=- en-GH=- en-GI=- en-GM=- en-GU=- en-GY=- en-HK=0x3c09 en-ID=0x3809 en-IE=0x1809 en-IL=- en-IM=-
  en-IN=0x4009 en-IO=- en-JE=- en-JM=0x2009 en-KE=- en-KI=- en-KN=- en-KY=- en-LC=- en-LR=- en-LS=- en-MG=- en-MH=-
  en-MO=- en-MP=- en-MS=- en-MT=- en-MU=- en-MW=- en-MY=0x4409 en-NA=- en-NF=- en-NG=- en-NL=- en-NR=- en-NU=-
  en-NZ=0x1409 en-PG=- en-PH=0x3409 en-PK=- en-PN=- en-PR=- en-PW=- en-RW=- en-SB=- en-SC=- en-SD=- en-SE=-
  en-SG=0x4809 en-SH=- en-SI=- en-SL=- en-SS=- en-SX=- en-SZ=- en-TC=- en-TK=- en-TO=- en-TT=0x2c09 en-TV=- en-TZ=-
  en-UG=- en-UM=- en-US=0x0409 en-VC=- en-VG=- en-VI=- en-VU=- en-WS=- en-ZA=0x1c09 en-ZM=- en-ZW=0x3009 eo=-
  eo-001=- es=0x000a es-419=0x580a es-AR=0x2c0a es-BO=0x400a es-BR=- es-BZ=- es-CL=0x340a es-CO=0x240a es-CR=0x140a
  es-CU=0x5c0a es-DO=0x1c0a es-EA=- es-EC=0x300a es-ES=0x0c0a es-GQ=- es-GT=0x100a es-HN=0x480a es-IC=- es-MX=0x080a
  es-NI=0x4c0a es-PA=0x180a es-PE=0x280a es-PH=- es-PR=0x500a es-PY=0x3c0a es-SV=0x440a es-US=0x540a es-UY=0x380a
  es-VE=0x200a et=0x0025 et-EE=0x0425 eu=0x002d eu-ES=0x042d ewo=- ewo-CM=- fa=0x0029 fa-IR=0x0429 ff=0x0067
  ff-Adlm=- ff-Adlm-BF=- ff-Adlm-CM=- ff-Adlm-GH=- ff-Adlm-GM=- ff-Adlm-GN=- ff-Adlm-GW=- ff-Adlm-LR=- ff-Adlm-MR=-
  ff-Adlm-NE=- ff-Adlm-NG=- ff-Adlm-SL=- ff-Adlm-SN=- ff-Latn=0x7c67 ff-Latn-BF=- ff-Latn-CM=- ff-Latn-GH=-
  ff-Latn-GM=- ff-Latn-GN=- ff-Latn-GW=- ff-Latn-LR=- ff-Latn-MR=- ff-Latn-NE=- ff-Latn-NG=0x0467 ff-Latn-SL=-
  ff-Latn-SN=0x0867 fi=0x000b fi-FI=0x040b fil=0x0064 fil-PH=0x0464 fo=0x0038 fo-DK=- fo-FO=0x0438 fr=0x000c
  fr-029=0x1c0c fr-BE=0x080c fr-BF=- fr-BI=- fr-BJ=- fr-BL=- fr-CA=0x0c0c fr-CD=0x240c fr-CF=- fr-CG=- fr-CH=0x100c
  fr-CI=0x300c fr-CM=0x2c0c fr-DJ=- fr-DZ=- fr-FR=0x040c fr-GA=- fr-GF=- fr-GN=- fr-GP=- fr-GQ=- fr-HT=0x3c0c fr-KM=-
  fr-LU=0x140c fr-MA=0x380c fr-MC=0x180c fr-MF=- fr-MG=- fr-ML=0x340c fr-MQ=- fr-MR=- fr-MU=- fr-NC=- fr-NE=- fr-PF=-
  fr-PM=- fr-RE=0x200c fr-RW=- fr-SC=- fr-SN=0x280c fr-SY=- fr-TD=- fr-TG=- fr-TN=- fr-VU=- fr-WF=- fr-YT=- fur=-
  fur-IT=- fy=0x0062 fy-NL=0x0462 ga=0x003c ga-GB=- ga-IE=0x083c gd=0x0091 gd-GB=0x0491 gl=0x0056 gl-ES=0x0456
  gn=0x0074 gn-PY=0x0474 gsw=0x0084 gsw-CH=- gsw-FR=0x0484 gsw-LI=- gu=0x0047 gu-IN=0x0447 guz=- guz-KE=- gv=-
  gv-GB=- gv-IM=- ha=0x0068 ha-Latn=0x7c68 ha-Latn-GH=- ha-Latn-NE=- ha-Latn-NG=0x0468 haw=0x0075 haw-US=0x0475
  he=0x000d he-IL=0x040d hi=0x0039 hi-IN=0x0439 hr=0x001a hr-BA=0x101a hr-HR=0x041a hsb=0x002e hsb-DE=0x042e
  hu=0x000e hu-HU=0x040e hy=0x002b hy-AM=0x042b ia=- ia-001=- id=0x0021 id-ID=0x0421 ig=0x0070 ig-NG=0x0470 ii=0x0078
  ii-CN=0x0478 is=0x000f is-IS=0x040f it=0x0010 it-CH=0x0810 it-IT=0x0410 it-SM=- it-VA=- iu=0x005d iu-Cans=0x785d
  iu-Cans-CA=0x045d iu-Latn=0x7c5d iu-Latn-CA=0x085d ja=0x0011 ja-JP=0x0411 jgo=- jgo-CM=- jmc=- jmc-TZ=- jv=-
  jv-Latn=- jv-Latn-ID=- ka=0x0037 ka-GE=0x0437 kab=- kab-DZ=- kam=- kam-KE=- kde=- kde-TZ=- kea=- kea-CV=- kgp=-
  kgp-BR=- khq=- khq-ML=- ki=- ki-KE=- kk=0x003f kk-KZ=0x043f kkj=- kkj-CM=- kl=0x006f kl-GL=0x046f kln=- kln-KE=-
  km=0x0053 km-KH=0x0453 kn=0x004b kn-IN=0x044b ko=0x0012 ko-KP=- ko-KR=0x0412 kok=0x0057 kok-IN=0x0457 kr=0x0071
  kr-Latn=- kr-Latn-NG=0x0471 ks=0x0060 ks-Arab=0x0460 ks-Arab-IN=- ks-Deva=- ks-Deva-IN=0x0860 ksb=- ksb-TZ=- ksf=-
  ksf-CM=- ksh=- ksh-DE=- ku=0x0092 ku-Arab=0x7c92 ku-Arab-IQ=0x0492 ku-Arab-IR=- kw=- kw-GB=- ky=0x0040 ky-KG=0x0440
  la=0x0076 la-VA=0x0476 lag=- lag-TZ=- lb=0x006e lb-LU=0x046e lg=- lg-UG=- lkt=- lkt-US=- ln=- ln-AO=- ln-CD=-
  ln-CF=- ln-CG=- lo=0x0054 lo-LA=0x0454 lrc=- lrc-IQ=- lrc-IR=- lt=0x0027 lt-LT=0x0427 lu=- lu-CD=- luo=- luo-KE=-
  luy=- luy-KE=- lv=0x0026 lv-LV=0x0426 mai=- mai-IN=- mas=- mas-KE=- mas-TZ=- mer=- mer-KE=- mfe=- mfe-MU=- mg=-
  mg-MG=- mgh=- mgh-MZ=- mgo=- mgo-CM=- mi=0x0081 mi-NZ=0x0481 mk=0x002f mk-MK=0x042f ml=0x004c ml-IN=0x044c
  mn=0x0050 mn-Cyrl=0x7850 mn-MN=0x0450 mn-Mong=0x7c50 mn-Mong-CN=0x0850 mn-Mong-MN=0x0c50 mni=0x0058 mni-Beng=-
  mni-IN=0x0458 moh=0x007c moh-CA=0x047c mr=0x004e mr-IN=0x044e ms=0x003e ms-BN=0x083e ms-ID=- ms-MY=0x043e ms-SG=-
  mt=0x003a mt-MT=0x043a mua=- mua-CM=- my=0x0055 my-MM=0x0455 mzn=- mzn-IR=- naq=- naq-NA=- nb=0x7c14 nb-NO=0x0414
  nb-SJ=- nd=- nd-ZW=- nds=- nds-DE=- nds-NL=- ne=0x0061 ne-IN=0x0861 ne-NP=0x0461 nl=0x0013 nl-AW=- nl-BE=0x0813
  nl-BQ=- nl-CW=- nl-NL=0x0413 nl-SR=- nl-SX=- nmg=- nmg-CM=- nn=0x7814 nn-NO=0x0814 nnh=- nnh-CM=- no=0x0014 nqo=-
  nqo-GN=- nr=- nr-ZA=- nso=0x006c nso-ZA=0x046c nus=- nus-SS=- nyn=- nyn-UG=- oc=0x0082 oc-FR=0x0482 om=0x0072
  om-ET=0x0472 om-KE=- or=0x0048 or-IN=0x0448 os=- os-GE=- os-RU=- pa=0x0046 pa-Arab=0x7c46 pa-Arab-PK=0x0846
  pa-Guru=- pa-IN=0x0446 pcm=- pcm-Latn=- pcm-Latn-NG=- pl=0x0015 pl-PL=0x0415 prs=0x008c prs-AF=0x048c ps=0x0063
  ps-AF=0x0463 ps-PK=- pt=0x0016 pt-AO=- pt-BR=0x0416 pt-CH=- pt-CV=- pt-GQ=- pt-GW=- pt-LU=- pt-MO=- pt-MZ=-
  pt-PT=0x0816 pt-ST=- pt-TL=- quc=0x0086 quc-Latn=0x7c86 quc-Latn-GT=0x0486 quz=0x006b quz-BO=0x046b quz-EC=0x086b
  quz-PE=0x0c6b rm=0x0017 rm-CH=0x0417 rn=- rn-BI=- ro=0x0018 ro-MD=0x0818 ro-RO=0x0418 rof=- rof-TZ=- ru=0x0019
  ru-BY=- ru-KG=- ru-KZ=- ru-MD=0x0819 ru-RU=0x0419 ru-UA=- rw=0x0087 rw-RW=0x0487 rwk=- rwk-TZ=- sa=0x004f
  sa-IN=0x044f sah=0x0085 sah-RU=0x0485 saq=- saq-KE=- sat=- sat-Olck=- sat-Olck-IN=- sbp=- sbp-TZ=- sc=- sc-IT=-
  sd=0x0059 sd-Arab=0x7c59 sd-Arab-PK=0x0859 sd-Deva=- sd-Deva-IN=0x0459 se=0x003b se-FI=0x0c3b se-NO=0x043b
  se-SE=0x083b seh=- seh-MZ=- ses=- ses-ML=- sg=- sg-CF=- shi=- shi-Latn=- shi-Latn-MA=- shi-Tfng=- shi-Tfng-MA=-
  si=0x005b si-LK=0x045b sk=0x001b sk-SK=0x041b sl=0x0024 sl-SI=0x0424 sma=0x783b sma-NO=0x183b sma-SE=0x1c3b
  smj=0x7c3b smj-NO=0x103b smj-SE=0x143b smn=0x703b smn-FI=0x243b sms=0x743b sms-FI=0x203b sn=- sn-Latn=-
  sn-Latn-ZW=- so=0x0077 so-DJ=- so-ET=- so-KE=- so-SO=0x0477 sq=0x001c sq-AL=0x041c sq-MK=- sq-XK=- sr=0x7c1a
  sr-Cyrl=0x6c1a sr-Cyrl-BA=0x1c1a sr-Cyrl-ME=0x301a sr-Cyrl-RS=0x281a sr-Cyrl-XK=- sr-Latn=0x701a sr-Latn-BA=0x181a
  sr-Latn-ME=0x2c1a sr-Latn-RS=0x241a sr-Latn-XK=- ss=- ss-SZ=- ss-ZA=- ssy=- ssy-ER=- st=0x0030 st-LS=- st-ZA=0x0430
  su=- su-Latn=- su-Latn-ID=- sv=0x001d sv-AX=- sv-FI=0x081d sv-SE=0x041d sw=0x0041 sw-CD=- sw-KE=0x0441 sw-TZ=-
  sw-UG=- syr=0x005a syr-SY=0x045a ta=0x0049 ta-IN=0x0449 ta-LK=0x0849 ta-MY=- ta-SG=- te=0x004a te-IN=0x044a teo=-
  teo-KE=- teo-UG=- tg=0x0028 tg-Cyrl=0x7c28 tg-Cyrl-TJ=0x0428 th=0x001e th-TH=0x041e ti=0x0073 ti-ER=0x0873
  ti-ET=0x0473 tig=- tig-ER=- tk=0x0042 tk-TM=0x0442 tn=0x0032 tn-BW=0x0832 tn-ZA=0x0432 to=- to-TO=- tr=0x001f
  tr-CY=- tr-TR=0x041f ts=0x0031 ts-ZA=0x0431 tt=0x0044 tt-RU=0x0444 twq=- twq-NE=- tzm=0x005f tzm-Latn=0x7c5f
  tzm-Latn-DZ=0x085f tzm-Latn-MA=- ug=0x0080 ug-CN=0x0480 uk=0x0022 uk-UA=0x0422 ur=0x0020 ur-IN=0x0820 ur-PK=0x0420
  uz=0x0043 uz-Arab=- uz-Arab-AF=- uz-Cyrl=0x7843 uz-Cyrl-UZ=0x0843 uz-Latn=0x7c43 uz-Latn-UZ=0x0443 vai=- vai-Latn=-
  vai-Latn-LR=- vai-Vaii=- vai-Vaii-LR=- ve=0x0033 ve-ZA=0x0433 vi=0x002a vi-VN=0x042a vo=- vo-001=- vun=- vun-TZ=-
  wa=- wa-BE=- wae=- wae-CH=- wal=- wal-ET=- wo=0x0088 wo-SN=0x0488 xh=0x0034 xh-ZA=0x0434 xog=- xog-UG=- yav=-
  yav-CM=- yi=0x003d yi-001=0x043d yo=0x006a yo-BJ=- yo-NG=0x046a yrl=- yrl-BR=- yrl-CO=- yrl-VE=- yue=- yue-Hans=-
  yue-Hans-CN=- yue-Hant=- yue-Hant-HK=- zgh=- zgh-Tfng=- zgh-Tfng-MA=- zh=0x7804 zh-CN=0x0804 zh-Hans=0x0004
  zh-Hans-HK=- zh-Hans-MO=- zh-Hant=0x7c04 zh-HK=0x0c04 zh-MO=0x1404 zh-SG=0x1004 zh-TW=0x0404 zu=0x0035 zu-ZA=0x0435
  qps-ploc=0x0501 qps-ploca=0x05fe qps-plocm=0x09ff)
