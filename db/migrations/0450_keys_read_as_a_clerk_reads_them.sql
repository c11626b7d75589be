-- The keys a clerk reads to tell applications and firms apart, an application's reference and a
-- registration number, follow one rule on an office server, the program's own (KeyRule): one text
-- is one key as a clerk reads it, whatever a user wrote.
--   - vek_reference_trimmed gives a key as it is stored: its compatibility forms folded (Unicode NFKC:
--     a fullwidth letter is the plain one), the dashes and the minus sign that stand for a hyphen
--     (U+2010, U+2012 to U+2015, U+2212) the hyphen, and without the blanks at its ends.
--   - vek_reference_key gives the form two keys compare in: that in small letters, folded the same
--     whatever the database's locale (ASCII letters by the "C" rules, every other letter by the
--     root locale of ICU, and the final sigma as the other one), as the program folds them.
--   - A key is refused when it is empty, when it holds an invisible or control character (Unicode
--     categories Cc, Cf, Co, unassigned, and the line and paragraph separators: vek_key_refused_at
--     gives the place of the first) or when it mixes Latin letters with Cyrillic or Greek ones
--     (vek_key_mixed_at gives the place of the first of these); vek_key_refusal says so in the
--     program's words.
--   - The functions are SQL of one expression, bound when they are made (every name they use is
--     resolved then, none when they run) and fixed to no search_path: the planner inlines them into
--     the statement that calls them, so an index of the keys or a check over every application costs
--     about a microsecond a row for a key of ASCII characters.
--   - An application's reference and a registration number are stored so whoever writes them (a
--     BEFORE trigger of regProcessing and of regContractors): a user's statement cannot store what the
--     windows would refuse, and a number written with a blank at its end is stored without it.
--   - Two register entries never carry one number by the key (a unique index), and renames of
--     applications compare references by the key (0405, 0420), in every locale.
--   - The stored references and numbers are cleaned once, here, as a rename of the owner (their rows
--     follow them: 0390, 0421, 0302): without the invisible format characters an earlier version
--     stored (a zero-width space, a soft hyphen), and in the stored form. The upgrade is refused,
--     naming them, and stores nothing where a cleaned key would still be refused, where two
--     references at one location would come to name one application, or two register entries one
--     number; the owner renames one of them and upgrades again.

--@postgresql
DROP INDEX IF EXISTS ix_regprocessing_reference_key;

--@postgresql
DROP INDEX IF EXISTS ux_regcontractors_number_key;

--@postgresql
CREATE OR REPLACE FUNCTION vek_reference_trimmed(reference text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pg_catalog.octet_length(reference) = pg_catalog.length(reference)
    THEN pg_catalog.btrim(reference, U&'\0009\000A\000B\000C\000D\0020')
    ELSE pg_catalog.btrim(pg_catalog.translate(pg_catalog.normalize(reference, 'NFKC'),
        U&'\2010\2012\2013\2014\2015\2212', '------'),
        U&'\0009\000A\000B\000C\000D\0020\0085\00A0\1680\2000\2001\2002\2003\2004\2005\2006\2007\2008\2009\200A'
        || U&'\2028\2029\202F\205F\3000') END;

--@postgresql
CREATE OR REPLACE FUNCTION vek_reference_key(reference text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pg_catalog.octet_length(reference) = pg_catalog.length(reference)
    THEN pg_catalog.lower(pg_catalog.btrim(reference, U&'\0009\000A\000B\000C\000D\0020') COLLATE pg_catalog."C") COLLATE pg_catalog."default"
    ELSE pg_catalog.translate(pg_catalog.lower(vek_reference_trimmed(reference) COLLATE pg_catalog."und-x-icu"),
        U&'\03C2', U&'\03C3') COLLATE pg_catalog."default" END;

--@postgresql
CREATE OR REPLACE FUNCTION vek_key_refused_at(key text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pg_catalog.octet_length(key) = pg_catalog.length(key)
    THEN pg_catalog.regexp_instr(key, '[\u0001-\u001F\u007F]')
    ELSE pg_catalog.regexp_instr(key, '[\u0001-\u001F\u007F-\u009F\u00AD\u0378-\u0379\u0380-\u0383\u038B\u038D\u03A2\u0530\u0557-\u0558'
        || '\u058B-\u058C\u0590\u05C8-\u05CF\u05EB-\u05EE\u05F5-\u0605\u061C\u06DD\u070E-\u070F\u074B-\u074C'
        || '\u07B2-\u07BF\u07FB-\u07FC\u082E-\u082F\u083F\u085C-\u085D\u085F\u086B-\u086F\u088F-\u0897\u08E2'
        || '\u0984\u098D-\u098E\u0991-\u0992\u09A9\u09B1\u09B3-\u09B5\u09BA-\u09BB\u09C5-\u09C6\u09C9-\u09CA'
        || '\u09CF-\u09D6\u09D8-\u09DB\u09DE\u09E4-\u09E5\u09FF-\u0A00\u0A04\u0A0B-\u0A0E\u0A11-\u0A12\u0A29'
        || '\u0A31\u0A34\u0A37\u0A3A-\u0A3B\u0A3D\u0A43-\u0A46\u0A49-\u0A4A\u0A4E-\u0A50\u0A52-\u0A58\u0A5D'
        || '\u0A5F-\u0A65\u0A77-\u0A80\u0A84\u0A8E\u0A92\u0AA9\u0AB1\u0AB4\u0ABA-\u0ABB\u0AC6\u0ACA\u0ACE-\u0ACF'
        || '\u0AD1-\u0ADF\u0AE4-\u0AE5\u0AF2-\u0AF8\u0B00\u0B04\u0B0D-\u0B0E\u0B11-\u0B12\u0B29\u0B31\u0B34'
        || '\u0B3A-\u0B3B\u0B45-\u0B46\u0B49-\u0B4A\u0B4E-\u0B54\u0B58-\u0B5B\u0B5E\u0B64-\u0B65\u0B78-\u0B81'
        || '\u0B84\u0B8B-\u0B8D\u0B91\u0B96-\u0B98\u0B9B\u0B9D\u0BA0-\u0BA2\u0BA5-\u0BA7\u0BAB-\u0BAD\u0BBA-\u0BBD'
        || '\u0BC3-\u0BC5\u0BC9\u0BCE-\u0BCF\u0BD1-\u0BD6\u0BD8-\u0BE5\u0BFB-\u0BFF\u0C0D\u0C11\u0C29\u0C3A-\u0C3B'
        || '\u0C45\u0C49\u0C4E-\u0C54\u0C57\u0C5B-\u0C5C\u0C5E-\u0C5F\u0C64-\u0C65\u0C70-\u0C76\u0C8D\u0C91'
        || '\u0CA9\u0CB4\u0CBA-\u0CBB\u0CC5\u0CC9\u0CCE-\u0CD4\u0CD7-\u0CDC\u0CDF\u0CE4-\u0CE5\u0CF0\u0CF3-\u0CFF'
        || '\u0D0D\u0D11\u0D45\u0D49\u0D50-\u0D53\u0D64-\u0D65\u0D80\u0D84\u0D97-\u0D99\u0DB2\u0DBC\u0DBE-\u0DBF'
        || '\u0DC7-\u0DC9\u0DCB-\u0DCE\u0DD5\u0DD7\u0DE0-\u0DE5\u0DF0-\u0DF1\u0DF5-\u0E00\u0E3B-\u0E3E\u0E5C-\u0E80'
        || '\u0E83\u0E85\u0E8B\u0EA4\u0EA6\u0EBE-\u0EBF\u0EC5\u0EC7\u0ECE-\u0ECF\u0EDA-\u0EDB\u0EE0-\u0EFF'
        || '\u0F48\u0F6D-\u0F70\u0F98\u0FBD\u0FCD\u0FDB-\u0FFF\u10C6\u10C8-\u10CC\u10CE-\u10CF\u1249\u124E-\u124F'
        || '\u1257\u1259\u125E-\u125F\u1289\u128E-\u128F\u12B1\u12B6-\u12B7\u12BF\u12C1\u12C6-\u12C7\u12D7'
        || '\u1311\u1316-\u1317\u135B-\u135C\u137D-\u137F\u139A-\u139F\u13F6-\u13F7\u13FE-\u13FF\u169D-\u169F'
        || '\u16F9-\u16FF\u1716-\u171E\u1737-\u173F\u1754-\u175F\u176D\u1771\u1774-\u177F\u17DE-\u17DF\u17EA-\u17EF'
        || '\u17FA-\u17FF\u180E\u181A-\u181F\u1879-\u187F\u18AB-\u18AF\u18F6-\u18FF\u191F\u192C-\u192F\u193C-\u193F'
        || '\u1941-\u1943\u196E-\u196F\u1975-\u197F\u19AC-\u19AF\u19CA-\u19CF\u19DB-\u19DD\u1A1C-\u1A1D'
        || '\u1A5F\u1A7D-\u1A7E\u1A8A-\u1A8F\u1A9A-\u1A9F\u1AAE-\u1AAF\u1ACF-\u1AFF\u1B4D-\u1B4F\u1B7F\u1BF4-\u1BFB'
        || '\u1C38-\u1C3A\u1C4A-\u1C4C\u1C89-\u1C8F\u1CBB-\u1CBC\u1CC8-\u1CCF\u1CFB-\u1CFF\u1F16-\u1F17'
        || '\u1F1E-\u1F1F\u1F46-\u1F47\u1F4E-\u1F4F\u1F58\u1F5A\u1F5C\u1F5E\u1F7E-\u1F7F\u1FB5\u1FC5\u1FD4-\u1FD5'
        || '\u1FDC\u1FF0-\u1FF1\u1FF5\u1FFF\u200B-\u200F\u2028-\u202E\u2060-\u206F\u2072-\u2073\u208F\u209D-\u209F'
        || '\u20C1-\u20CF\u20F1-\u20FF\u218C-\u218F\u2427-\u243F\u244B-\u245F\u2B74-\u2B75\u2B96\u2CF4-\u2CF8'
        || '\u2D26\u2D28-\u2D2C\u2D2E-\u2D2F\u2D68-\u2D6E\u2D71-\u2D7E\u2D97-\u2D9F\u2DA7\u2DAF\u2DB7\u2DBF'
        || '\u2DC7\u2DCF\u2DD7\u2DDF\u2E5E-\u2E7F\u2E9A\u2EF4-\u2EFF\u2FD6-\u2FEF\u2FFC-\u2FFF\u3040\u3097-\u3098'
        || '\u3100-\u3104\u3130\u318F\u31E4-\u31EF\u321F\uA48D-\uA48F\uA4C7-\uA4CF\uA62C-\uA63F\uA6F8-\uA6FF'
        || '\uA7CB-\uA7CF\uA7D2\uA7D4\uA7DA-\uA7F1\uA82D-\uA82F\uA83A-\uA83F\uA878-\uA87F\uA8C6-\uA8CD\uA8DA-\uA8DF'
        || '\uA954-\uA95E\uA97D-\uA97F\uA9CE\uA9DA-\uA9DD\uA9FF\uAA37-\uAA3F\uAA4E-\uAA4F\uAA5A-\uAA5B\uAAC3-\uAADA'
        || '\uAAF7-\uAB00\uAB07-\uAB08\uAB0F-\uAB10\uAB17-\uAB1F\uAB27\uAB2F\uAB6C-\uAB6F\uABEE-\uABEF\uABFA-\uABFF'
        || '\uD7A4-\uD7AF\uD7C7-\uD7CA\uD7FC-\uD7FF\uE000-\uF8FF\uFA6E-\uFA6F\uFADA-\uFAFF\uFB07-\uFB12'
        || '\uFB18-\uFB1C\uFB37\uFB3D\uFB3F\uFB42\uFB45\uFBC3-\uFBD2\uFD90-\uFD91\uFDC8-\uFDCE\uFDD0-\uFDEF'
        || '\uFE1A-\uFE1F\uFE53\uFE67\uFE6C-\uFE6F\uFE75\uFEFD-\uFF00\uFFBF-\uFFC1\uFFC8-\uFFC9\uFFD0-\uFFD1'
        || '\uFFD8-\uFFD9\uFFDD-\uFFDF\uFFE7\uFFEF-\uFFFB\uFFFE-\uFFFF\U0001000C\U00010027\U0001003B'
        || '\U0001003E\U0001004E-\U0001004F\U0001005E-\U0001007F\U000100FB-\U000100FF\U00010103-\U00010106'
        || '\U00010134-\U00010136\U0001018F\U0001019D-\U0001019F\U000101A1-\U000101CF\U000101FE-\U0001027F'
        || '\U0001029D-\U0001029F\U000102D1-\U000102DF\U000102FC-\U000102FF\U00010324-\U0001032C\U0001034B-\U0001034F'
        || '\U0001037B-\U0001037F\U0001039E\U000103C4-\U000103C7\U000103D6-\U000103FF\U0001049E-\U0001049F'
        || '\U000104AA-\U000104AF\U000104D4-\U000104D7\U000104FC-\U000104FF\U00010528-\U0001052F\U00010564-\U0001056E'
        || '\U0001057B\U0001058B\U00010593\U00010596\U000105A2\U000105B2\U000105BA\U000105BD-\U000105FF'
        || '\U00010737-\U0001073F\U00010756-\U0001075F\U00010768-\U0001077F\U00010786\U000107B1\U000107BB-\U000107FF'
        || '\U00010806-\U00010807\U00010809\U00010836\U00010839-\U0001083B\U0001083D-\U0001083E\U00010856'
        || '\U0001089F-\U000108A6\U000108B0-\U000108DF\U000108F3\U000108F6-\U000108FA\U0001091C-\U0001091E'
        || '\U0001093A-\U0001093E\U00010940-\U0001097F\U000109B8-\U000109BB\U000109D0-\U000109D1\U00010A04'
        || '\U00010A07-\U00010A0B\U00010A14\U00010A18\U00010A36-\U00010A37\U00010A3B-\U00010A3E\U00010A49-\U00010A4F'
        || '\U00010A59-\U00010A5F\U00010AA0-\U00010ABF\U00010AE7-\U00010AEA\U00010AF7-\U00010AFF\U00010B36-\U00010B38'
        || '\U00010B56-\U00010B57\U00010B73-\U00010B77\U00010B92-\U00010B98\U00010B9D-\U00010BA8\U00010BB0-\U00010BFF'
        || '\U00010C49-\U00010C7F\U00010CB3-\U00010CBF\U00010CF3-\U00010CF9\U00010D28-\U00010D2F\U00010D3A-\U00010E5F'
        || '\U00010E7F\U00010EAA\U00010EAE-\U00010EAF\U00010EB2-\U00010EFF\U00010F28-\U00010F2F\U00010F5A-\U00010F6F'
        || '\U00010F8A-\U00010FAF\U00010FCC-\U00010FDF\U00010FF7-\U00010FFF\U0001104E-\U00011051\U00011076-\U0001107E'
        || '\U000110BD\U000110C3-\U000110CF\U000110E9-\U000110EF\U000110FA-\U000110FF\U00011135\U00011148-\U0001114F'
        || '\U00011177-\U0001117F\U000111E0\U000111F5-\U000111FF\U00011212\U0001123F-\U0001127F\U00011287'
        || '\U00011289\U0001128E\U0001129E\U000112AA-\U000112AF\U000112EB-\U000112EF\U000112FA-\U000112FF'
        || '\U00011304\U0001130D-\U0001130E\U00011311-\U00011312\U00011329\U00011331\U00011334\U0001133A'
        || '\U00011345-\U00011346\U00011349-\U0001134A\U0001134E-\U0001134F\U00011351-\U00011356\U00011358-\U0001135C'
        || '\U00011364-\U00011365\U0001136D-\U0001136F\U00011375-\U000113FF\U0001145C\U00011462-\U0001147F'
        || '\U000114C8-\U000114CF\U000114DA-\U0001157F\U000115B6-\U000115B7\U000115DE-\U000115FF\U00011645-\U0001164F'
        || '\U0001165A-\U0001165F\U0001166D-\U0001167F\U000116BA-\U000116BF\U000116CA-\U000116FF\U0001171B-\U0001171C'
        || '\U0001172C-\U0001172F\U00011747-\U000117FF\U0001183C-\U0001189F\U000118F3-\U000118FE\U00011907-\U00011908'
        || '\U0001190A-\U0001190B\U00011914\U00011917\U00011936\U00011939-\U0001193A\U00011947-\U0001194F'
        || '\U0001195A-\U0001199F\U000119A8-\U000119A9\U000119D8-\U000119D9\U000119E5-\U000119FF\U00011A48-\U00011A4F'
        || '\U00011AA3-\U00011AAF\U00011AF9-\U00011BFF\U00011C09\U00011C37\U00011C46-\U00011C4F\U00011C6D-\U00011C6F'
        || '\U00011C90-\U00011C91\U00011CA8\U00011CB7-\U00011CFF\U00011D07\U00011D0A\U00011D37-\U00011D39'
        || '\U00011D3B\U00011D3E\U00011D48-\U00011D4F\U00011D5A-\U00011D5F\U00011D66\U00011D69\U00011D8F'
        || '\U00011D92\U00011D99-\U00011D9F\U00011DAA-\U00011EDF\U00011EF9-\U00011FAF\U00011FB1-\U00011FBF'
        || '\U00011FF2-\U00011FFE\U0001239A-\U000123FF\U0001246F\U00012475-\U0001247F\U00012544-\U00012F8F'
        || '\U00012FF3-\U00012FFF\U0001342F-\U000143FF\U00014647-\U000167FF\U00016A39-\U00016A3F\U00016A5F'
        || '\U00016A6A-\U00016A6D\U00016ABF\U00016ACA-\U00016ACF\U00016AEE-\U00016AEF\U00016AF6-\U00016AFF'
        || '\U00016B46-\U00016B4F\U00016B5A\U00016B62\U00016B78-\U00016B7C\U00016B90-\U00016E3F\U00016E9B-\U00016EFF'
        || '\U00016F4B-\U00016F4E\U00016F88-\U00016F8E\U00016FA0-\U00016FDF\U00016FE5-\U00016FEF\U00016FF2-\U00016FFF'
        || '\U000187F8-\U000187FF\U00018CD6-\U00018CFF\U00018D09-\U0001AFEF\U0001AFF4\U0001AFFC\U0001AFFF'
        || '\U0001B123-\U0001B14F\U0001B153-\U0001B163\U0001B168-\U0001B16F\U0001B2FC-\U0001BBFF\U0001BC6B-\U0001BC6F'
        || '\U0001BC7D-\U0001BC7F\U0001BC89-\U0001BC8F\U0001BC9A-\U0001BC9B\U0001BCA0-\U0001CEFF\U0001CF2E-\U0001CF2F'
        || '\U0001CF47-\U0001CF4F\U0001CFC4-\U0001CFFF\U0001D0F6-\U0001D0FF\U0001D127-\U0001D128\U0001D173-\U0001D17A'
        || '\U0001D1EB-\U0001D1FF\U0001D246-\U0001D2DF\U0001D2F4-\U0001D2FF\U0001D357-\U0001D35F\U0001D379-\U0001D3FF'
        || '\U0001D455\U0001D49D\U0001D4A0-\U0001D4A1\U0001D4A3-\U0001D4A4\U0001D4A7-\U0001D4A8\U0001D4AD'
        || '\U0001D4BA\U0001D4BC\U0001D4C4\U0001D506\U0001D50B-\U0001D50C\U0001D515\U0001D51D\U0001D53A'
        || '\U0001D53F\U0001D545\U0001D547-\U0001D549\U0001D551\U0001D6A6-\U0001D6A7\U0001D7CC-\U0001D7CD'
        || '\U0001DA8C-\U0001DA9A\U0001DAA0\U0001DAB0-\U0001DEFF\U0001DF1F-\U0001DFFF\U0001E007\U0001E019-\U0001E01A'
        || '\U0001E022\U0001E025\U0001E02B-\U0001E0FF\U0001E12D-\U0001E12F\U0001E13E-\U0001E13F\U0001E14A-\U0001E14D'
        || '\U0001E150-\U0001E28F\U0001E2AF-\U0001E2BF\U0001E2FA-\U0001E2FE\U0001E300-\U0001E7DF\U0001E7E7'
        || '\U0001E7EC\U0001E7EF\U0001E7FF\U0001E8C5-\U0001E8C6\U0001E8D7-\U0001E8FF\U0001E94C-\U0001E94F'
        || '\U0001E95A-\U0001E95D\U0001E960-\U0001EC70\U0001ECB5-\U0001ED00\U0001ED3E-\U0001EDFF\U0001EE04'
        || '\U0001EE20\U0001EE23\U0001EE25-\U0001EE26\U0001EE28\U0001EE33\U0001EE38\U0001EE3A\U0001EE3C-\U0001EE41'
        || '\U0001EE43-\U0001EE46\U0001EE48\U0001EE4A\U0001EE4C\U0001EE50\U0001EE53\U0001EE55-\U0001EE56'
        || '\U0001EE58\U0001EE5A\U0001EE5C\U0001EE5E\U0001EE60\U0001EE63\U0001EE65-\U0001EE66\U0001EE6B'
        || '\U0001EE73\U0001EE78\U0001EE7D\U0001EE7F\U0001EE8A\U0001EE9C-\U0001EEA0\U0001EEA4\U0001EEAA'
        || '\U0001EEBC-\U0001EEEF\U0001EEF2-\U0001EFFF\U0001F02C-\U0001F02F\U0001F094-\U0001F09F\U0001F0AF-\U0001F0B0'
        || '\U0001F0C0\U0001F0D0\U0001F0F6-\U0001F0FF\U0001F1AE-\U0001F1E5\U0001F203-\U0001F20F\U0001F23C-\U0001F23F'
        || '\U0001F249-\U0001F24F\U0001F252-\U0001F25F\U0001F266-\U0001F2FF\U0001F6D8-\U0001F6DC\U0001F6ED-\U0001F6EF'
        || '\U0001F6FD-\U0001F6FF\U0001F774-\U0001F77F\U0001F7D9-\U0001F7DF\U0001F7EC-\U0001F7EF\U0001F7F1-\U0001F7FF'
        || '\U0001F80C-\U0001F80F\U0001F848-\U0001F84F\U0001F85A-\U0001F85F\U0001F888-\U0001F88F\U0001F8AE-\U0001F8AF'
        || '\U0001F8B2-\U0001F8FF\U0001FA54-\U0001FA5F\U0001FA6E-\U0001FA6F\U0001FA75-\U0001FA77\U0001FA7D-\U0001FA7F'
        || '\U0001FA87-\U0001FA8F\U0001FAAD-\U0001FAAF\U0001FABB-\U0001FABF\U0001FAC6-\U0001FACF\U0001FADA-\U0001FADF'
        || '\U0001FAE8-\U0001FAEF\U0001FAF7-\U0001FAFF\U0001FB93\U0001FBCB-\U0001FBEF\U0001FBFA-\U0001FFFF'
        || '\U0002A6E0-\U0002A6FF\U0002B739-\U0002B73F\U0002B81E-\U0002B81F\U0002CEA2-\U0002CEAF\U0002EBE1-\U0002F7FF'
        || '\U0002FA1E-\U0002FFFF\U0003134B-\U000E00FF\U000E01F0-\U0010FFFF]') END;

--@postgresql
CREATE OR REPLACE FUNCTION vek_key_mixed_at(key text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pg_catalog.octet_length(key) = pg_catalog.length(key) THEN 0
    WHEN pg_catalog.regexp_instr(key, '[\u0041-\u005A\u0061-\u007A\u00AA\u00BA\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u02B8\u02E0-\u02E4\u1D00-\u1D25'
        || '\u1D2C-\u1D5C\u1D62-\u1D65\u1D6B-\u1D77\u1D79-\u1DBE\u1E00-\u1EFF\u2071\u207F\u2090-\u209C\u212A-\u212B'
        || '\u2132\u214E\u2183-\u2184\u2C60-\u2C7F\uA722-\uA787\uA78B-\uA7CA\uA7D0-\uA7D1\uA7D3\uA7D5-\uA7D9'
        || '\uA7F2-\uA7FF\uAB30-\uAB5A\uAB5C-\uAB64\uAB66-\uAB69\uFB00-\uFB06\uFF21-\uFF3A\uFF41-\uFF5A'
        || '\U00010780-\U00010785\U00010787-\U000107B0\U000107B2-\U000107BA\U0001DF00-\U0001DF1E]') = 0 THEN 0
    ELSE pg_catalog.regexp_instr(key, '[\u0370-\u0373\u0376-\u0377\u037A-\u037D\u037F\u0386\u0388-\u038A\u038C\u038E-\u03A1\u03A3-\u03E1'
        || '\u03F0-\u03F5\u03F7-\u0481\u048A-\u052F\u1C80-\u1C88\u1D26-\u1D2B\u1D5D-\u1D61\u1D66-\u1D6A'
        || '\u1D78\u1DBF\u1F00-\u1F15\u1F18-\u1F1D\u1F20-\u1F45\u1F48-\u1F4D\u1F50-\u1F57\u1F59\u1F5B\u1F5D'
        || '\u1F5F-\u1F7D\u1F80-\u1FB4\u1FB6-\u1FBC\u1FBE\u1FC2-\u1FC4\u1FC6-\u1FCC\u1FD0-\u1FD3\u1FD6-\u1FDB'
        || '\u1FE0-\u1FEC\u1FF2-\u1FF4\u1FF6-\u1FFC\u2126\uA640-\uA66E\uA67F-\uA69D\uAB65]') END;

--@postgresql
CREATE OR REPLACE FUNCTION vek_key_refusal(what text, reference text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
RETURN (SELECT CASE
        WHEN k.key = '' THEN pg_catalog.format('%s is blank: it names nothing.', what)
        WHEN k.refused > 0 THEN pg_catalog.format(
            '%s holds an invisible or control character (U+%s) %s: type it again without it.', what,
            pg_catalog.upper(pg_catalog.lpad(pg_catalog.to_hex(pg_catalog.ascii(pg_catalog.substr(k.key, k.refused, 1))), GREATEST(4, pg_catalog.length(pg_catalog.to_hex(pg_catalog.ascii(pg_catalog.substr(k.key, k.refused, 1))))), '0')),
            CASE WHEN k.refused = 1 THEN 'at its start' ELSE pg_catalog.format('after "%s"', pg_catalog.left(k.key, k.refused - 1)) END)
        WHEN k.mixed > 0 THEN pg_catalog.format(
            '%s "%s" mixes Latin letters with %s ones (the %s "%s", U+%s, %s): type it again in one alphabet.',
            what, k.key, k.alphabet, k.alphabet, pg_catalog.substr(k.key, k.mixed, 1),
            pg_catalog.upper(pg_catalog.lpad(pg_catalog.to_hex(pg_catalog.ascii(pg_catalog.substr(k.key, k.mixed, 1))), GREATEST(4, pg_catalog.length(pg_catalog.to_hex(pg_catalog.ascii(pg_catalog.substr(k.key, k.mixed, 1))))), '0')),
            CASE WHEN k.mixed = 1 THEN 'at its start' ELSE pg_catalog.format('after "%s"', pg_catalog.left(k.key, k.mixed - 1)) END)
    END
    FROM (SELECT t.key, vek_key_refused_at(t.key) AS refused, vek_key_mixed_at(t.key) AS mixed,
                 CASE WHEN pg_catalog.regexp_instr(pg_catalog.substr(t.key, vek_key_mixed_at(t.key), 1),
                     '[\u0370-\u0373\u0376-\u0377\u037A-\u037D\u037F\u0386\u0388-\u038A\u038C\u038E-\u03A1\u03A3-\u03E1'
                     || '\u03F0-\u03F5\u03F7-\u03FF\u1D26-\u1D2A\u1D5D-\u1D61\u1D66-\u1D6A\u1DBF\u1F00-\u1F15\u1F18-\u1F1D'
                     || '\u1F20-\u1F45\u1F48-\u1F4D\u1F50-\u1F57\u1F59\u1F5B\u1F5D\u1F5F-\u1F7D\u1F80-\u1FB4\u1FB6-\u1FBC'
                     || '\u1FBE\u1FC2-\u1FC4\u1FC6-\u1FCC\u1FD0-\u1FD3\u1FD6-\u1FDB\u1FE0-\u1FEC\u1FF2-\u1FF4\u1FF6-\u1FFC'
                     || '\u2126\uAB65]') > 0
                     THEN 'Greek' ELSE 'Cyrillic' END AS alphabet
          FROM (SELECT vek_reference_trimmed(reference) AS key) t) k);

-- A key as the upgrade cleans it: stored, without the invisible format characters (Unicode Cf).
--@postgresql
CREATE OR REPLACE FUNCTION vek_key_cleaned(stored text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pg_catalog.octet_length(stored) = pg_catalog.length(stored) THEN vek_reference_trimmed(stored)
    ELSE vek_reference_trimmed(pg_catalog.regexp_replace(stored, '[\u00AD\u0600-\u0605\u061C\u06DD\u070F\u0890-\u0891\u08E2\u180E\u200B-\u200F\u202A-\u202E\u2060-\u2064'
        || '\u2066-\u206F\uFEFF\uFFF9-\uFFFB\U000110BD\U000110CD\U00013430-\U00013438\U0001BCA0-\U0001BCA3'
        || '\U0001D173-\U0001D17A\U000E0001\U000E0020-\U000E007F]', '', 'g')) END;

--@postgresql
DO 'DECLARE
    refused text;
    clash text;
BEGIN
    -- Compiled to machine code first, a check over every application takes longer than it runs (0422).
    PERFORM pg_catalog.set_config(''jit'', ''off'', true);
    -- Each key is cleaned once (a table of the statement), and what the cleaned keys are asked is asked
    -- of a value, which the planner inlines the functions into.
    WITH a AS MATERIALIZED (
        SELECT p.cpLocCode, p.npCtrId, p.npRegProcId, p.vCtrRefNo::text AS stored, vek_key_cleaned(p.vCtrRefNo::text) AS cleaned
        FROM regProcessing p WHERE p.vCtrRefNo IS NOT NULL),
    n AS MATERIALIZED (
        SELECT r.npCtrId, r.vpRegNoId::text AS stored, vek_key_cleaned(r.vpRegNoId::text) AS cleaned FROM regContractors r)
    SELECT string_agg(r.words, ''; '' ORDER BY r.words) INTO refused FROM (
        SELECT format(''the application %s at %s (contractor %s, serial %s): %s'', quote_literal(a.stored), a.cpLocCode,
                      a.npCtrId, a.npRegProcId, vek_key_refusal(''its reference number'', a.cleaned)) AS words
        FROM a WHERE a.cleaned = '''' OR vek_key_refused_at(a.cleaned) > 0 OR vek_key_mixed_at(a.cleaned) > 0
        UNION ALL
        SELECT format(''the registration number %s of contractor %s: %s'', quote_literal(n.stored), n.npCtrId,
                      vek_key_refusal(''it'', n.cleaned))
        FROM n WHERE n.cleaned = '''' OR vek_key_refused_at(n.cleaned) > 0 OR vek_key_mixed_at(n.cleaned) > 0) r;
    IF refused IS NOT NULL THEN
        RAISE EXCEPTION ''Stored references or registration numbers hold what no window takes: %. Nothing was changed: rename each (its rows follow it) and upgrade again.'',
            refused USING ERRCODE = ''23514'';
    END IF;

    -- Grouped by location and key first: the words are made for the groups that clash alone. Two rows
    -- whose stored texts differ only in the case of ASCII letters carry one reference already.
    WITH s AS MATERIALIZED (
        SELECT s.loc, s.place, s.ctr, s.serial, s.stored, s.cleaned
        FROM (SELECT lower(p.cpLocCode::text) AS loc, p.cpLocCode::text AS place, p.npCtrId AS ctr, p.npRegProcId AS serial, p.vCtrRefNo::text AS stored,
                     vek_key_cleaned(p.vCtrRefNo::text) AS cleaned
              FROM regProcessing p WHERE p.vCtrRefNo IS NOT NULL
              UNION ALL
              SELECT f.loc, f.place, NULL, NULL, f.stored, vek_key_cleaned(f.stored)
              FROM (SELECT DISTINCT lower(m.cpLocCode::text) AS loc, m.cpLocCode::text AS place, m.vRefNo::text AS stored
                    FROM regFileMvmtDtls m
                    WHERE m.vRefNo IS NOT NULL) f) s),
    k AS MATERIALIZED (SELECT s.*, vek_reference_key(s.cleaned) AS key FROM s),
    clashing AS (
        SELECT k.loc, k.key FROM k GROUP BY k.loc, k.key
        HAVING min(lower(k.stored COLLATE "C")) <> max(lower(k.stored COLLATE "C")) AND bool_or(k.stored <> k.cleaned))
    SELECT string_agg(g.words, ''; '' ORDER BY g.words) INTO clash FROM (
        SELECT format(''at %s, %s, read as %s'', min(k.place),
                      string_agg(CASE WHEN k.ctr IS NULL THEN format(''the file of movements %s'', quote_literal(k.stored))
                                      ELSE format(''the application %s (contractor %s, serial %s)'', quote_literal(k.stored),
                                                  k.ctr, k.serial) END, '' and '' ORDER BY k.stored, k.ctr, k.serial),
                      quote_literal(min(k.cleaned))) AS words
        FROM k JOIN clashing c ON c.loc = k.loc AND c.key = k.key
        -- A file filed under the reference of an application of the pair goes without saying.
        WHERE k.ctr IS NOT NULL OR NOT EXISTS (
            SELECT 1 FROM k o WHERE o.loc = k.loc AND o.key = k.key AND o.ctr IS NOT NULL
              AND lower(o.stored COLLATE "C") = lower(k.stored COLLATE "C"))
        GROUP BY k.loc, k.key) g;
    IF clash IS NOT NULL THEN
        RAISE EXCEPTION ''Stored references would, cleaned of blanks at their ends, invisible characters and other forms of their letters, name what another reference names at their location: %. Nothing was changed: rename one of each pair (its rows follow it) and upgrade again.'',
            clash USING ERRCODE = ''23505'';
    END IF;

    WITH n AS MATERIALIZED (
        SELECT r.npCtrId, r.vpRegNoId::text AS stored, vek_key_cleaned(r.vpRegNoId::text) AS cleaned FROM regContractors r),
    k AS MATERIALIZED (SELECT n.*, vek_reference_key(n.cleaned) AS key FROM n)
    SELECT string_agg(g.words, ''; '' ORDER BY g.words) INTO clash FROM (
        SELECT format(''%s, read as %s'', string_agg(format(''%s (contractor %s)'', quote_literal(k.stored), k.npCtrId),
                                                    '' and '' ORDER BY k.stored), quote_literal(min(k.cleaned))) AS words
        FROM k GROUP BY k.key HAVING count(*) > 1) g;
    IF clash IS NOT NULL THEN
        RAISE EXCEPTION ''Stored registration numbers would, cleaned of blanks at their ends, invisible characters and other forms of their letters, or compared in small letters, be one: %. Nothing was changed: renumber one of each pair (its status events follow it) and upgrade again.'',
            clash USING ERRCODE = ''23505'';
    END IF;

END';

-- A table whose rows wait for the server's checks at the commit (an earlier migration of the upgrade
-- wrote them, as the owner, whom they do not hold) is indexed only once they have run: they run now,
-- and later writes wait for the commit again. The indexes are made before the keys are cleaned, so
-- that the cleaning queues no check before them; the checks above leave no two numbers that it makes
-- one.
--@postgresql
SET CONSTRAINTS ALL IMMEDIATE;

--@postgresql
SET CONSTRAINTS ALL DEFERRED;

--@postgresql
CREATE INDEX ix_regprocessing_reference_key ON regProcessing (vek_reference_key(vCtrRefNo::text));

--@postgresql
CREATE UNIQUE INDEX ux_regcontractors_number_key ON regContractors (vek_reference_key(vpRegNoId::text));

--@postgresql
UPDATE regProcessing SET vCtrRefNo = vek_key_cleaned(vCtrRefNo::text)
WHERE vCtrRefNo::text <> vek_key_cleaned(vCtrRefNo::text);

--@postgresql
UPDATE regContractors SET vpRegNoId = vek_key_cleaned(vpRegNoId::text)
WHERE vpRegNoId::text <> vek_key_cleaned(vpRegNoId::text);

--@postgresql
DROP FUNCTION vek_key_cleaned(text);

-- The checks the cleaning queued run now, as above, for the migrations after this one.
--@postgresql
SET CONSTRAINTS ALL IMMEDIATE;

--@postgresql
SET CONSTRAINTS ALL DEFERRED;

-- An application's reference and a registration number, stored as the rule gives them, or refused.
--@postgresql
CREATE OR REPLACE FUNCTION vek_key_stored() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    stored text;
BEGIN
    IF TG_RELID = ''regprocessing''::regclass THEN
        stored := vek_reference_trimmed(NEW.vCtrRefNo::text);
        IF stored = '''' OR vek_key_refused_at(stored) > 0 OR vek_key_mixed_at(stored) > 0 THEN
            RAISE EXCEPTION ''%'', vek_key_refusal(''The reference number'', NEW.vCtrRefNo::text) USING ERRCODE = ''23514'',
                DETAIL = format(''Application %s/%s/%s'', NEW.cpLocCode, NEW.npCtrId, NEW.npRegProcId);
        END IF;
        IF NEW.vCtrRefNo::text IS DISTINCT FROM stored THEN
            NEW.vCtrRefNo := stored;
        END IF;
    ELSIF TG_RELID = ''regcontractors''::regclass THEN
        stored := vek_reference_trimmed(NEW.vpRegNoId::text);
        IF stored = '''' OR vek_key_refused_at(stored) > 0 OR vek_key_mixed_at(stored) > 0 THEN
            RAISE EXCEPTION ''%'', vek_key_refusal(''The registration number'', NEW.vpRegNoId::text) USING ERRCODE = ''23514'',
                DETAIL = format(''Contractor %s'', NEW.npCtrId);
        END IF;
        IF NEW.vpRegNoId::text IS DISTINCT FROM stored THEN
            NEW.vpRegNoId := stored;
        END IF;
    ELSE
        RAISE EXCEPTION ''vek_key_stored runs for the tables regProcessing and regContractors only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    RETURN NEW;
END';

--@postgresql
DROP TRIGGER vek_reference_stored_trimmed ON regProcessing;

--@postgresql
DROP FUNCTION IF EXISTS vek_reference_stored_trimmed();

--@postgresql
DROP TRIGGER IF EXISTS vek_number_stored_trimmed ON regContractors;

--@postgresql
CREATE TRIGGER vek_reference_stored_trimmed BEFORE INSERT OR UPDATE OF vCtrRefNo ON regProcessing
FOR EACH ROW EXECUTE FUNCTION vek_key_stored();

--@postgresql
CREATE TRIGGER vek_number_stored_trimmed BEFORE INSERT OR UPDATE OF vpRegNoId ON regContractors
FOR EACH ROW EXECUTE FUNCTION vek_key_stored();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_key_stored() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
